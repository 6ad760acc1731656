// clockpush's command line: one option word, i (invisible) or b (backjump
// check).
#pragma once

#include <stdint.h>

// Checks the command tail. 1 when it holds no word or one accepted option
// word, and then invisible_mode and backjump_check are set from it; 0 for a
// usage error, settings untouched.
uint16_t take_options(const char* tail, uint16_t length);
