/*
 * Turns plain texts and a small printf-like format into bytes on standard output. Both public
 * functions pass their characters through put_char, which swaps '\n' for the platform's line end,
 * into one shared 128-byte buffer. It is written when full and again at the end of each public
 * call, so it is empty between calls.
 */
#include "print.h"

#include "dos_services.h"
#include "records.h"
#include "requests.h"

namespace {

// Standard output is gathered here and written with one request.
char output[128];
uint16_t output_length;

void flush_output() {
    if (output_length == 0) return;
    write_output(output, output_length);
    output_length = 0;
}

void put_byte(char c) {
    if (output_length == sizeof output) flush_output();
    output[output_length++] = c;
}

void put_char(char c) {
    if (c != '\n') return put_byte(c);
    for (uint16_t i = 0; i < line_end_length; ++i) put_byte(line_end[i]);
}

void put_padding(char fill, uint16_t count) {
    while (count--) put_char(fill);
}

// Fill goes only in front of the text; behind it the padding is blanks, because zeros after a
// left-aligned 5 would read as 50.
void put_field(const char* chars, uint16_t length, bool left, char fill, uint16_t width) {
    uint16_t padding = length < width ? width - length : 0;
    if (!left) put_padding(fill, padding);
    for (uint16_t i = 0; i < length; ++i) put_char(chars[i]);
    if (left) put_padding(' ', padding);
}

void put_number(uint16_t number, bool left, char fill, uint16_t width) {
    char digits[5];  // 65535 at most
    uint16_t first = sizeof digits;
    // Fills the array from its end, so the digits stand in reading order from first on; 0 still
    // yields one digit.
    do {
        digits[--first] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number);
    put_field(digits + first, static_cast<uint16_t>(sizeof digits - first), left, fill, width);
}

}  // namespace

void print_text(const char* t) {
    for (; *t; ++t) put_char(*t);
    flush_output();
}

void print_formatted(const char* format, const FormatValue* values, uint16_t count) {
    uint16_t next = 0;
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            put_char(*f);
            continue;
        }
        bool left = false;
        char fill = ' ';
        for (++f; *f == '-' || *f == '0'; ++f) {
            if (*f == '-') left = true;
            else fill = '0';
        }
        uint16_t width = 0;
        for (; *f >= '0' && *f <= '9'; ++f) width = static_cast<uint16_t>(width * 10 + (*f - '0'));
        // The format ended inside a conversion. Leaving here keeps the loop's ++f from stepping
        // past the terminator.
        if (*f == 0) break;
        if (*f != 's' && *f != 'd') {
            put_char(*f);  // "%%" and anything unknown stand for themselves
            continue;
        }
        // A conversion with no value left prints nothing, not even its padding.
        if (next >= count) continue;
        const FormatValue& value = values[next++];
        if (*f == 's')
            put_field(value.text, text_length(value.text), left, ' ', width);
        else
            put_number(value.number, left, left ? ' ' : fill, width);  // '-' wins over '0'
    }
    flush_output();
}
