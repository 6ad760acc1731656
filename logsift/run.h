// The start and the end of a run.
#pragma once
#include <stdint.h>

enum ExitCode : uint8_t {
    exit_done = 0,    // the scan reached its end, or the log held too few lines
    exit_failed = 1,  // the log is missing, or a request or a line failed
};

// Chooses the output route, saves the Ctrl-Break checking state and turns
// the checking off, takes over the divide-error, overflow and critical-error
// interrupts. No trap is set.
void start_run();

// Writes what waits for standard output and has DOS commit it (an error
// there is raised as any other), closes every open file, gives back
// the Ctrl-Break state and the interrupt vectors, and ends the process with
// exit_code (function 4Ch).
[[noreturn]] void end_run(uint8_t exit_code);
