// What the small DOS probes of the tests share: text and numbers written to
// standard output (INT 21h function 40h), and a look for a word in the
// command tail. Freestanding, like the programs the probes stand beside.
#pragma once
#include "dos_services.h"
#include "dos_codes.h"

inline void write(const char* text) {
    uint16_t n = 0;
    while (text[n]) ++n;
    DosRequest in{};
    DosReply out;
    in.ah = dos_write;
    in.bx = standard_output;
    in.cx = n;
    in.ds = data_segment();
    in.dx = buffer_offset(text, n);
    dos_int21(in, out);
}

inline void write_number(uint16_t value) {
    char digits[7];
    int i = 6;
    digits[i] = 0;
    do digits[--i] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    write(digits + i);
}

inline bool contains(const char* tail, uint16_t length, const char* word) {
    for (uint16_t i = 0; i < length; ++i) {
        uint16_t k = 0;
        while (word[k] && i + k < length && tail[i + k] == word[k]) ++k;
        if (!word[k]) return true;
    }
    return false;
}
