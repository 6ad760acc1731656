// The one seam between program code and the machine: DOS services.
// Program code includes this header, and dos_codes.h for DOS's numbers;
// the build links one of the implementations (real DOS, the Linux
// personality, the scripted fake).
#pragma once

#include <stddef.h>
#include <stdint.h>

// The facts of the platform built for (build_for_platform in CMake).
#include "platform_conventions.h"
#include "platform_limits.h"

// Registers handed to INT 21h. AL and AH lie in AX's byte order, so the
// image can be read either way.
struct DosRequest {
    uint8_t al, ah;
    uint16_t bx, cx, dx, si, di;
    uint16_t ds, es;
};

// Registers after INT 21h returns.
struct DosReply {
    uint16_t ax, bx, cx, dx, si, di;
    uint8_t carry;  // 1 when the carry flag came back set
    uint16_t es;    // for the few functions that answer in ES
};

inline uint8_t low_byte(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
inline uint8_t high_byte(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
inline uint16_t make_word(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>((high << 8) | low);
}

// INT 21h with every register of the image loaded; the reply is filled
// whatever the function. C linkage: the real DOS build has it in assembly.
extern "C" void dos_int21(const DosRequest& in, DosReply& out);

// count bytes written to handle, a function 40h request each (CX = 1), as
// a DOS program that writes a byte at a time makes them. Stops after a
// request that fails or writes nothing; returns the bytes that went, out
// holding that request's AX and carry (AX 1, no carry, when all went).
// C linkage: the real DOS build has it in assembly.
extern "C" uint16_t dos_write_each(uint16_t handle, const uint8_t* bytes, uint16_t count, DosReply& out);

// Segment and offset that address a buffer of the program's own data, as
// DS:SI, ES:DI or DS:DX must hold them. size is the buffer's length in
// bytes; the real DOS build ignores it.
uint16_t data_segment();
uint16_t buffer_offset(const void* buffer, uint16_t size);

// Critical error (INT 24h) answered by the run's own handler since the last
// call: 0 for none, else critical_error_struck | the critical-error code from
// DI's low byte (a CriticalError of dos_codes.h), with
// critical_error_on_device added for a character device.
enum : uint16_t {
    critical_error_struck = 0x0100,
    critical_error_on_device = 0x8000,
};
uint16_t take_critical_error();

// Divide error, overflow and critical error interrupts (00h, 04h, 24h) are
// taken over at the start of a run and given back at its end.
void take_over_vectors();
void give_back_vectors();

// The text screen through the BIOS (INT 10h). Rows and columns count from 0.
// They take 16 bits: a DOS screen has at most 255 of either, a Linux
// terminal may have more.
void screen_size(uint16_t& rows, uint16_t& cols);
void screen_cursor(uint16_t& row, uint16_t& col);
void screen_move(uint16_t row, uint16_t col);
void screen_put(uint8_t ch);  // at the cursor, keeping the cell's colour; cursor stays
void screen_scroll(uint16_t top, uint16_t bottom, uint16_t lines);  // full width; 0 lines clears

// The program's entry point, called with the command tail as DOS keeps it
// (the bytes after the program name, without the closing CR). Its result is
// the exit code when it returns.
extern "C" int program_main(const char* tail, uint16_t length);
