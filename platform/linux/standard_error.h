// The personality's own lines on standard error.
#pragma once

#include <string>

extern const char* program_name;  // argv[0]'s last part, set by the process entry

// "NAME: text" on standard error; a terminal is shown only what may act on
// it (glyphs.h). Nothing is left to tell a failed write to.
void tell_on_standard_error(const std::string& text);
