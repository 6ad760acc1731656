// What the Linux machine is like, for each program to size itself by:
// Linux's conventions (large reads, LF line ends, buffered output).
#pragma once
#include <stdint.h>

constexpr uint16_t input_block_size = 32768;  // large reads; DOS reads 512
constexpr char line_end[] = "\n";
constexpr uint16_t line_end_length = 1;
// The widest word the machine works on at once: a register.
using machine_word = uint64_t;
// Standard output is gathered in the process behind the write requests
// (personality.h): what reaches the file does not hang on their sizes.
constexpr bool buffered_output = true;
// The largest workstation file: 1 MiB, some 19,000 runs' requests.
constexpr uint32_t netsim_text_size = 1u << 20;
// A terminal window changes size while a run draws on it.
constexpr bool screen_follows_window = true;
