// The parts of the Linux DOS personality. Each answers the INT 21h functions
// it knows and returns false for the others.
#pragma once

#include "dos_services.h"
#include "standard_output.h"

bool files_int21(const DosRequest& in, DosReply& out);
bool console_int21(const DosRequest& in, DosReply& out);

// True when standard output is a terminal, which then serves as the text
// screen (screen.cpp).
bool standard_output_is_screen();

// A drive or device failure, as the run's critical-error handler would have
// seen it (take_critical_error answers it).
void strike_critical_error(uint16_t kind);

// Reply for a failed request: carry set, AX the DOS error code.
inline void fail(DosReply& out, uint16_t code) {
    out.ax = code;
    out.carry = 1;
}
