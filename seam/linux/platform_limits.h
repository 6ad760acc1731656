// What the Linux machine is like, for each program to size itself by:
// Linux's conventions (large reads, LF line ends, buffered output).
#pragma once
#include <stdint.h>

constexpr uint16_t disk_read_size = 32768;  // large reads, where DOS reads a few sectors
// A read lands on an address a multiple of this where the reader can put
// it so: Linux copies to a cache line's start a fifth faster.
constexpr uint16_t input_alignment = 64;
constexpr char line_end[] = "\n";
constexpr uint16_t line_end_length = 1;
// The widest word the machine works on at once: a register.
using machine_word = uint64_t;
// The widest compare the machine makes at once, byte lane by byte lane
// (vectors of GCC's extensions): SSE2's 16 bytes, which every x86-64 has;
// AVX2's 32, for code between wide_vector_code_begin and _end, where the
// processor has them (wide_vectors_work); AVX-512's 64, for code between
// widest_vector_code_begin and _end, where it has those
// (widest_vectors_work). vector_lanes.h has what is asked of their lanes.
using byte_vector = uint8_t __attribute__((vector_size(16)));
using wide_byte_vector = uint8_t __attribute__((vector_size(32)));
using widest_byte_vector = uint8_t __attribute__((vector_size(64)));
#if defined(__clang__)
#define wide_vector_code_begin \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define widest_vector_code_begin \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,avx512bw\"))), apply_to = function)")
#define vector_code_end _Pragma("clang attribute pop")
#else
#define wide_vector_code_begin _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define widest_vector_code_begin _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,avx512bw\")")
#define vector_code_end _Pragma("GCC pop_options")
#endif
// Whether the processor has the wide vectors, and the widest: the platform
// asks it (the scripted fake may have a processor without them where the
// host has them). One with the widest has the wide ones too.
bool wide_vectors_work();
bool widest_vectors_work();
// Standard output is gathered in the process behind the write requests
// (personality.h): what reaches the file does not hang on their sizes.
constexpr bool buffered_output = true;
// What a run holds of the workstation file: the largest a run starts on
// (1 MiB, some 19,000 runs' requests) and as much again for what the
// runs under way add to it.
constexpr uint32_t netsim_text_size = 2u << 20;
// A terminal window changes size while a run draws on it.
constexpr bool screen_follows_window = true;
// A terminal scrolls its whole window, as for every other program.
constexpr bool screen_keeps_bottom_row = false;
