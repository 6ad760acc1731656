// The parts of the Linux DOS personality. Each answers the INT 21h functions
// it knows and returns false for the others.
#pragma once

#include "dos.h"

bool files_int21(const DosRequest& in, DosReply& out);
bool console_int21(const DosRequest& in, DosReply& out);

// Standard output is buffered in the process and written out when 64 KiB
// wait, before a key read, before standard error is written, at a commit
// (function 68h) of handle 1 and at the exit. Once a write of it fails, the
// rest of the output is dropped. A write or commit request that meets the
// loss answers it: a full device (ENOSPC) as DOS answers a full disk, a
// write taking fewer bytes than it was given (every later one none) and a
// commit failing with disk full; a reader gone (EPIPE) ends the process as
// SIGPIPE ends a writer on Linux (met outside any request, the later writes
// are taken and go nowhere), unless the parent ignored SIGPIPE; any other
// failure, and a reader gone then, as a write fault under the run's
// critical-error handler.
// write_standard_output returns how many of the bytes it was given are
// written or wait to be; flush_standard_output how many waiting bytes went
// out.
size_t write_standard_output(const uint8_t* bytes, size_t count);
size_t flush_standard_output();

// At the start of the process: SIGPIPE ignored, so that a reader gone shows
// as EPIPE, once its state as the parent left it is noted.
void start_standard_output();

// At the end of the process: the screen finished and standard output
// written out, and the exit code to end with, which stands. Output lost
// with no commit request to answer it (a program that leaves its output to
// the system) is told on standard error as logsift tells it, in its words
// and with its own error numbers, "NAME: standard output: disk full (error
// 61)" or "... write fault (error 25)"; a reader gone is not told.
int finish_standard_output(int code);

// The program's name for messages of the personality (argv[0]'s last part).
extern const char* program_name;

// True when standard output is a terminal, which then serves as the text
// screen (screen.cpp).
bool standard_output_is_screen();

// Before a line goes to standard error: standard output written out and,
// when the screen is drawn on that terminal, its cursor where the output
// stands inside the scrolling area (screen.cpp).
void before_standard_error();

// A drive or device failure, as the run's critical-error handler would have
// seen it (take_critical_error answers it).
void strike_critical_error(uint16_t kind);

// Reply for a failed request: carry set, AX the DOS error code.
inline void fail(DosReply& out, uint16_t code) {
    out.ax = code;
    out.carry = 1;
}
