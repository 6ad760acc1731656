// The parts of the Linux DOS personality. Each answers the INT 21h functions
// it knows and returns false for the others.
#pragma once

#include "dos.h"

bool files_int21(const DosRequest& in, DosReply& out);
bool console_int21(const DosRequest& in, DosReply& out);

// Standard output is buffered in the process and written out before a key
// read, before standard error is written and at the exit. Once a write of
// it fails, the rest of the output is dropped and every write request on
// handle 1 is answered as a write fault, as DOS answers one to a failing
// device.
void write_standard_output(const uint8_t* bytes, size_t count);
void flush_standard_output();

// At the end of the process: standard output written out, and the exit code
// to end with. Lost output is told on standard error ("NAME: standard
// output: REASON"). The code stands, unless program_fails_on_lost_output:
// then a run that would have ended with 0 ends with 1, and a program that
// has had a write request failed for the loss has told it already.
int finish_standard_output(int code);

// The program's name for messages of the personality (argv[0]'s last part).
extern const char* program_name;

// True for a program that checks its writes and fails its run for a failed
// one; its Linux build links lost_output_fails.cpp. Otherwise false: the
// exit code tells the outcome of something else.
bool program_fails_on_lost_output();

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
