// What the personality tells at the end of a run: its own lines on
// standard error, and a loss of standard output that no request answered.
#pragma once

#include <string>

extern const char* program_name;  // argv[0]'s last part, set by the process entry

// "NAME: text" on standard error; a terminal is shown only what may act on
// it (glyphs.h). Nothing is left to tell a failed write to.
void tell_on_standard_error(const std::string& text);

// At the end of the process: standard output written out, and a loss
// that no request answered told as logsift tells one ("NAME: standard
// output: " and the words of lost_output.h; a reader gone is not told).
// Returns code, the exit code.
int finish_standard_output(int code);
