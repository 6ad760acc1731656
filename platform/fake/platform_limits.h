// The scripted fake is DOS as unit tests see it: DOS's block size, line
// ends and word. It runs inside the test's own process, with no 64 KiB
// segment to share.
#pragma once
#include <stdint.h>

constexpr uint16_t input_block_size = 512;
constexpr char line_end[] = "\r\n";
constexpr uint16_t line_end_length = 2;
using machine_word = uint32_t;
constexpr bool one_segment = false;
constexpr bool buffered_output = false;
constexpr bool screen_follows_window = false;
