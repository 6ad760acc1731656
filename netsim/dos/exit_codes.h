// NETSIM.COM's exit codes (one unit with netsim_main.cpp, which alone
// includes it).
#pragma once

#include "netsim.h"  // workstation_error_exit

enum NetsimExit : int {
    exit_done = 0,
    exit_failed = 1,       // usage, not resident, cannot unload
    exit_output_lost = 2,  // /D's state did not reach standard output whole
    exit_bad_file = workstation_error_exit,  // missing or bad workstation file, as on Linux
};
