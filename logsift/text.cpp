#include "text.h"

#include "errors.h"
#include "platform_limits.h"

namespace {

uint8_t storage[string_storage_size];
uint16_t kept_length;  // the kept text occupies storage[0, kept_length)
uint16_t line_length;  // the line being read follows it

}  // namespace

Text prefix(Text text, uint16_t length) {
    if (text.length > length) text.length = length;
    return text;
}

bool texts_equal(Text a, Text b) {
    if (a.length != b.length) return false;
    for (uint16_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

void clear_storage() {
    kept_length = 0;
    line_length = 0;
}

Text keep_text(Text text) {
    // The line lies behind the kept text: move it down to the start.
    for (uint16_t i = 0; i < text.length; ++i) storage[i] = text.bytes[i];
    kept_length = text.length;
    line_length = 0;
    return Text{storage, kept_length};
}

void begin_line() { line_length = 0; }

void add_to_line(uint8_t byte) {
    if (line_length == line_max_length) raise_error(error_line_too_long, place_input);
    if (static_cast<uint32_t>(kept_length) + line_length + 1 > string_storage_size)
        raise_error(error_out_of_string_space, place_input);
    storage[kept_length + line_length] = byte;
    ++line_length;
}

Text finished_line() { return Text{storage + kept_length, line_length}; }
