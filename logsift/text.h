// Text values and the run's one string storage.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "sizes.h"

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

// The string storage holds the kept text (the line read before) and, behind
// it, the line being read. Both share string_storage_size bytes: the kept
// text's length and the line's may add up to that many. A line that lies
// whole in the input block is not copied at all; the storage takes the kept
// text and the line only when the block is read again (save_from_input_block)
// or when a dropped byte splits the line.
void clear_storage();

// text, which must be the line just read, becomes the kept text; the bytes of
// the text kept before are given up. Returns where the text lies now, which
// holds until the next line is read or the end test runs; kept_text tells
// where it lies later.
Text keep_text(Text text);
Text kept_text();

// Building the next line behind the kept text, from bytes of the input block.
void begin_line();
// raises 5 past line_max_length, 14 when the storage has no room, as a byte
// at a time would: 5 when both limits fall on the same byte
void add_to_line(const uint8_t* bytes, uint16_t count);
Text finished_line();
// begin_line, add_to_line and finished_line in one step, for a line that lies
// whole in the input block
Text whole_line(const uint8_t* bytes, uint16_t count);

// The input block is about to be read again: the kept text and the line being
// read move into the storage where they still lie in the block.
void save_from_input_block();
