// How a DOS program behaves, as each program follows it: CR LF line ends,
// each write as it is asked, the text screen.
#pragma once
#include <stdint.h>

constexpr char line_end[] = "\r\n";         // what a newline of the output becomes
constexpr uint16_t line_end_length = 2;
// Each write request goes out to its file or device as it is asked.
constexpr bool buffered_output = false;
// The text screen keeps its size for the run.
constexpr bool screen_follows_window = false;
// The console's bottom row is never written: the rows above it scroll.
constexpr bool screen_keeps_bottom_row = true;
