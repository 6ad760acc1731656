// The workstation file on Linux: read whole, written back as a whole and
// atomically, and locked for the length of one request. Every failure ends
// the run: what it printed goes out, one line on standard error names the
// file and the reason, and the exit code is workstation_error_exit.
#pragma once

#include <string>

#include "netsim.h"

// Exit code of a run whose workstation file is missing or bad; no program
// uses it for an outcome of its own.
constexpr int workstation_error_exit = 8;

// Reads the file called name into ws.
void read_workstation_file(const std::string& name, Workstation& ws);

// Writes ws over the file called name.
void write_workstation_file(const std::string& name, const Workstation& ws);

// Takes the lock of the file called name, waiting while another run holds
// it. The result is for unlock_workstation_file.
int lock_workstation_file(const std::string& name);
void unlock_workstation_file(int lock);

