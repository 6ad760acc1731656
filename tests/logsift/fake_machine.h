// A small scripted DOS for logsift's unit tests: one log file (or a device),
// standard output and standard error as byte strings, the Ctrl-Break state,
// and faults to inject into the file and output requests. The date, time
// and version are the simulator's, with the setup's clock frozen.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos_codes.h"
#include "fake_dos.h"

namespace machine {

constexpr uint16_t log_handle = 5;

struct Log {
    bool present = true;       // false: the open fails with open_error
    std::string bytes;
    bool device = false;       // a character device instead of a disk file
    uint16_t open_error = dos_file_not_found;  // DOS code of a refused open
    uint16_t extended_error = 0;  // what function 59h answers
    uint16_t open_critical = 0;   // a critical error that strikes during the open
    int failing_read = -1;     // 0-based number of the read request that fails
    uint16_t read_error = dos_access_denied;
    uint16_t read_critical = 0;
};

struct Setup {
    Log log;
    bool console_output = false;  // standard output is the console: the screen route
    uint16_t year = 1995;
    uint8_t month = 3, day = 14, hour = 9, minute = 5, second = 8, hundredths = 50;
    uint8_t break_state = 1;   // Ctrl-Break checking as the run finds it
    int failing_write = -1;    // 0-based number of the standard-output write that fails
    uint16_t write_critical = critical_error_struck | critical_write_fault;
    int disk_room = -1;        // bytes standard output takes before its disk is full; -1: no end
    uint16_t commit_error = 0;     // DOS code of a failed commit (68h) of standard output
    uint16_t commit_critical = 0;  // a critical error that strikes during the commit
};

struct State {
    std::string out, err;     // bytes written to handles 1 and 2
    std::vector<std::string> opened;  // names given to function 3Dh
    std::vector<uint8_t> open_modes;
    std::vector<uint16_t> read_sizes;  // CX of each read of the log
    std::vector<uint16_t> closed;      // handles closed
    std::vector<uint16_t> raw_mode;    // DX of each set-device-information request
    int writes = 0;                    // standard-output write requests
    int commits = 0;                   // commit requests on standard output
    int bells = 0;
    uint8_t break_state = 0;
    size_t position = 0;               // how far the log was read
};

// Resets the fake and answers its requests from setup.
void install(const Setup& setup);
State& state();
const Setup& setup();

// The DOS functions asked, in order (AH of every call).
std::vector<uint8_t> functions();

}  // namespace machine
