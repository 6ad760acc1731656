// The start and the end of a run, and the line that tells why a run failed.
#pragma once
#include <stdint.h>

#include "errors.h"

enum ExitCode : uint8_t {
    exit_done = 0,    // the scan reached its end, or the log held too few lines
    exit_failed = 1,  // the log is missing, or a request or a line failed
};

// Chooses the output route, saves the Ctrl-Break checking state and turns
// the checking off, takes over the divide-error, overflow and critical-error
// interrupts. No trap is set: an error is reported and ends the run
// (end_run_for_error).
void start_run();

// Writes what waits for standard output and has DOS commit it (an error
// there is raised as any other), closes every open file, gives back
// the Ctrl-Break state and the interrupt vectors, and ends the process with
// exit_code (function 4Ch).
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
