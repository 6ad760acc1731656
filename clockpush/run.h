// The run of clockpush: from the option word through the shell test and
// the clock tests to the set, and the exit code.
#pragma once

#include <stdint.h>

// Exit codes of the run.
enum : uint16_t {
    exit_agreed = 0,         // the server's clock now agrees with the PC's
    exit_refused = 1,        // no console-operator rights, or the server refused the set
    exit_no_shell = 2,       // no NetWare shell answered
    exit_cancelled = 2,      // a key other than space at the warning
    exit_not_logged_in = 3,  // the shell answered, the user is not logged in
    exit_usage = 4,          // the command line was not understood
};
// Two more codes come from below the run, each of its own: 5, the DOS
// start-up's when memory is short (CMakeLists.txt), and the Linux
// workstation file's, workstation_error_exit (netsim.h).

// The whole run; returns the code that it handed to the process exit.
uint16_t run_clockpush(const char* tail, uint16_t length);
