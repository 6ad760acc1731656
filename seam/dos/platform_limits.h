// What the real DOS machine is like, for each program to size itself by.
#pragma once
#include <stdint.h>

constexpr uint16_t disk_read_size = 512;  // a disk file is read in requests of this size
// A read lands anywhere: DOS copies a byte at a time.
constexpr uint16_t input_alignment = 1;
constexpr char line_end[] = "\r\n";         // what a newline of the output becomes
constexpr uint16_t line_end_length = 2;
// The widest word the machine works on at once: the 386's 32-bit
// registers, in real mode too.
using machine_word = uint32_t;
// No vector registers: no compare is wider than the word's.
using byte_vector = machine_word;
using wide_byte_vector = machine_word;
using widest_byte_vector = machine_word;
#define wide_vector_code_begin
#define widest_vector_code_begin
#define vector_code_end
inline bool wide_vectors_work() { return false; }
inline bool widest_vectors_work() { return false; }
// Each write request goes out to its file or device as it is asked.
constexpr bool buffered_output = false;
// The workstation file that NETSIM.COM holds, in its one segment.
constexpr uint32_t netsim_text_size = 8192;
// The text screen keeps its size for the run.
constexpr bool screen_follows_window = false;
// The console's bottom row is never written: the rows above it scroll.
constexpr bool screen_keeps_bottom_row = true;
