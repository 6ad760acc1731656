// clockpush's standard output: texts with %s and %d conversions, gathered
// and written by the block. Every call writes out what it printed before it
// returns.
#pragma once

#include <stdint.h>

// One value for a conversion of print_formatted: text for %s, number for %d.
struct FormatValue {
    const char* text;
    uint16_t number;
};

// Writes format to standard output with its %s and %d conversions (flags
// '-' and '0', a width) filled from values in order; each "\n" goes out as
// the platform's line end. A value wider than its width is written whole.
void print_formatted(const char* format, const FormatValue* values, uint16_t count);
void print_text(const char* text);
