// Limits and conventions of the real DOS build.
#pragma once
#include <stdint.h>

constexpr uint16_t input_block_size = 512;  // a disk file is read in blocks of this size
constexpr char line_end[] = "\r\n";         // what a newline of the output becomes
constexpr uint16_t line_end_length = 2;
// Room for the text values of a run (the line kept and the line being read):
// with the code, the input block and a stack of a few KiB it must fit the
// .COM file's one 64 KiB segment.
constexpr uint16_t string_storage_size = 40000;
constexpr uint16_t output_block_size = 1;  // a write request per byte, as DOS programs of its kind do
// The line reader looks for the end of a run of text a word of this many
// bytes at a time: the 386's 32-bit registers, in real mode too.
using scan_word = uint32_t;
