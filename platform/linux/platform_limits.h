// Limits and conventions of the Linux build.
#pragma once
#include <stdint.h>

constexpr uint16_t input_block_size = 32768;  // large reads; DOS reads 512
constexpr char line_end[] = "\n";
constexpr uint16_t line_end_length = 1;
constexpr uint16_t string_storage_size = 65532;  // two lines of the longest length side by side
// Bytes for standard output gathered into one write request; the
// personality buffers them again behind it.
constexpr uint16_t output_block_size = 4096;
// The line reader looks for the end of a run of text a word of this many
// bytes at a time: a register of the machine.
using scan_word = uint64_t;
