// Text values and the run's one string storage.
#pragma once
#include <stddef.h>
#include <stdint.h>

// A counted string of bytes; any byte value may occur. Texts are equal only
// byte for byte.
struct Text {
    const uint8_t* bytes;
    uint16_t length;
};

constexpr uint16_t text_max_length = 32767;
constexpr uint16_t line_max_length = 32766;  // read_line raises 5 beyond this

template <size_t N>
inline Text literal(const char (&chars)[N]) {
    return Text{reinterpret_cast<const uint8_t*>(chars), static_cast<uint16_t>(N - 1)};
}

// The first length bytes of text, or all of it when it is shorter.
Text prefix(Text text, uint16_t length);
bool texts_equal(Text a, Text b);

// The string storage holds the kept text (the line read before) and, behind
// it, the line being read. Both share string_storage_size bytes.
void clear_storage();

// text, which must be the line just read, becomes the kept text; the bytes of
// the text kept before are given up. Returns where the text now lives.
Text keep_text(Text text);

// Building the next line behind the kept text.
void begin_line();
void add_to_line(uint8_t byte);  // raises 5 past line_max_length, 14 when storage runs out
Text finished_line();
