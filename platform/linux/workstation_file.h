// The workstation file on Linux: read whole and written back whole, under a
// lock on the file itself, which runs through a symlink share. Every failure
// ends the run: what it printed goes out, one line on standard error names
// the file and the reason, and the exit code is workstation_error_exit (netsim.h).
#pragma once

#include <string>

#include "netsim.h"

// The file as a run holds it for one read or one request: the name as
// NETSIM gives it (the messages say it so), the file that it names with
// every symlink followed, and a descriptor of that file that holds its lock.
struct HeldWorkstationFile {
    std::string name;
    std::string target;
    int fd = -1;
};

// The new copy of a rewrite is written beside the file under the file's
// name, this, and six letters or digits, then renamed over it.
constexpr char workstation_copy_mark[] = ".netsim-";

// read: at the run's start; change: for a request, which the file records.
enum class FileUse { read, change };

// The largest file a run starts on, some 19,000 runs' requests.
constexpr uint32_t largest_workstation_file = 1u << 20;

// Locks the file called name, shared to read it and exclusive to change it,
// waiting while another run holds it, and reads it into ws: a regular file
// of one name, at the start of at most largest_workstation_file bytes.
HeldWorkstationFile hold_workstation_file(const std::string& name, FileUse use, Workstation& ws);

// Writes ws over the file held to change it.
void write_workstation_file(HeldWorkstationFile& file, const Workstation& ws);

// Lets go of the lock.
void let_go_workstation_file(HeldWorkstationFile& file);
