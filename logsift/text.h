// Text values: counted strings of bytes.
#pragma once
#include <stddef.h>
#include <stdint.h>

// A counted string of bytes; any byte value may occur. Texts are equal only
// byte for byte.
struct Text {
    const uint8_t* bytes;
    uint16_t length;
};

template <size_t N>
inline Text literal(const char (&chars)[N]) {
    return Text{reinterpret_cast<const uint8_t*>(chars), static_cast<uint16_t>(N - 1)};
}

// The first length bytes of text, or all of it when it is shorter.
Text prefix(Text text, uint16_t length);
bool texts_equal(Text a, Text b);
