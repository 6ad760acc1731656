// How a Linux program behaves, as each program follows it: LF line ends,
// buffered output, a terminal window.
#pragma once
#include <stdint.h>

constexpr char line_end[] = "\n";
constexpr uint16_t line_end_length = 1;
// Standard output is gathered in the process behind the write requests
// (personality.h): what reaches the file does not hang on their sizes.
constexpr bool buffered_output = true;
// A terminal window changes size while a run draws on it.
constexpr bool screen_follows_window = true;
// A terminal scrolls its whole window, as for every other program.
constexpr bool screen_keeps_bottom_row = false;
