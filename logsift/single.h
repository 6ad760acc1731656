// The count: an IEEE 754 single-precision value, kept as its bit pattern and
// worked on with integers only.
#pragma once
#include <stdint.h>

struct Single {
    uint32_t bits;  // sign, 8 exponent bits, 23 fraction bits
};

constexpr Single single_zero{0x00000000};
constexpr Single single_one{0x3F800000};

// a + b rounded to the nearest single, ties to even, as the hardware adds.
// So from 16,777,216 on adding 1 no longer changes a count.
Single single_add(Single a, Single b);
inline Single single_add_one(Single a) { return single_add(a, single_one); }

// The list form of a value: the sign position (a minus sign or a blank), the
// value to 7 significant digits, rounded half up on its exact decimal value,
// in fixed form (" 123 ", " .05 ", "-1.5 ") or exponent form (" 1E+07 ",
// " 1.677722E+07 ", " 1.401298E-45 "), then a blank. Zero of either sign is
// " 0 ". There are no digits for an infinity or a NaN: they are " INF ",
// "-INF " and " NAN ". Writes at most list_form_size bytes; returns the count.
constexpr uint16_t list_form_size = 16;
uint16_t list_form(Single value, char* out);
