// The simulated workstation: its text file, its state, and how it answers
// the INT 21h services it stands in for. Freestanding: the Linux build and
// the resident NETSIM.COM share this one implementation.
#pragma once

#include "dos.h"

// The workstation file as kept in memory: its lines, so that a rewrite keeps
// comments and order.
constexpr uint16_t netsim_text_size = 8192;

struct PcClock {
    uint16_t year;
    uint8_t month, day, weekday, hour, minute, second, hundredths;
};

// Filled in by the implementation (netsim.cpp): every key's value, whether
// it was given, and the kept text.
struct Workstation;

struct NetsimError {
    uint16_t line;      // 1-based; 0 when the error is not about one line
    char what[96];      // what is wrong, in plain words
};

// What the simulator needs of its host: the caller's memory (segment:offset
// as the request names it) and the PC's own clock (for a running clock when
// the file freezes none).
struct NetsimHost {
    uint8_t (*peek)(uint16_t segment, uint16_t offset);
    void (*poke)(uint16_t segment, uint16_t offset, uint8_t value);
    void (*pc_clock)(PcClock& now);
};

// Reads a workstation file of length bytes into ws. false with error filled
// for a bad file.
bool netsim_parse(const char* text, uint16_t length, Workstation& ws, NetsimError& error);

// Writes ws as a workstation file: the original lines in their order, changed
// values in place, keys that were not given at the end. Returns the length,
// or 0 when it does not fit capacity.
uint16_t netsim_format(const Workstation& ws, char* out, uint16_t capacity);

// Answers one INT 21h request as the workstation does: DOS date, time and
// version when the file sets them, the shell's E3h, E7h and F0h when a shell
// is loaded. Returns false when the request goes on to DOS. changed is set
// when the state that netsim_format writes has changed.
bool netsim_answer(Workstation& ws, const NetsimHost& host, const DosRequest& in, DosReply& out,
                   bool& changed);
