// The start and the end of a run, and the line that tells why a run failed.
#pragma once
#include <stdint.h>

#include "errors.h"

enum ExitCode : uint8_t {
    exit_done = 0,    // the scan reached its end, or the log held too few lines
    exit_failed = 1,  // the log is missing, or a request or a line failed
};

// Chooses the output route, turns Ctrl-Break checking off and takes over
// the divide-error, overflow and critical-error interrupts. Until a trap is
// set, an error ends the run (end_run_for_error).
void start_run();

// Commits standard output (an error there is raised as any other), closes
// the file, gives back what start_run took and ends the process (4Ch).
[[noreturn]] void end_run(uint8_t exit_code);

// "logsift: NAME: WHAT (error N)" on standard error, NAME being the input
// file or standard output, after what waits for standard output.
void report_error(uint16_t number, ErrorPlace place);

// "logsift: NAME: WORDS" on standard error, NAME being the input file, after
// what waits for standard output.
void report_about_input(const char* words);

// The last resort for an error: the error that was raised is reported, and
// the run ends with exit_failed.
[[noreturn]] void end_run_for_error();
