// NETSIM.COM's standard output and the loss of it told (one unit with
// netsim_main.cpp, which alone includes it).
#pragma once

#include "dos_request.h"
#include "file_text.h"
#include "lost_output.h"

// Standard output as the run has written it: once a write falls short (a
// full disk) or fails, nothing more goes, and the loss is told at the end.
struct Output {
    uint16_t written;  // bytes that went
    bool lost;
    bool failed;       // a write failed rather than fell short
};
static Output output;

static void write_bytes(const char* bytes, uint16_t count) {
    if (output.lost) return;
    DosReply out = dos_write_bytes(standard_output, bytes, count);
    if (!out.carry) output.written = static_cast<uint16_t>(output.written + out.ax);
    output.lost = out.carry || out.ax != count;
    output.failed = out.carry;
}

static void write_text(const char* text) { write_bytes(text, netsim::length_of(text)); }

static void write_number(uint16_t value) {
    char digits[10];
    write_bytes(digits, netsim::decimal(value, 1, digits));
}

static void write_line_end() { write_bytes(line_end, line_end_length); }

// A loss of standard output, told on standard error in the words that the
// programs tell one with.
const char disk_full_words[] = DISK_FULL_TOLD "\r\n";
constexpr uint16_t disk_full_words_length = sizeof disk_full_words - 1;

static void tell(const char* text) { dos_write_bytes(standard_error, text, netsim::length_of(text)); }

static void tell_lost_output() {
    if (!output.lost) return;
    tell("NETSIM: standard output: ");
    tell(output.failed ? WRITE_FAULT_TOLD "\r\n" : disk_full_words);
}
