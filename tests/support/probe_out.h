// What the small DOS probes of the tests share: text and numbers written to
// standard output or another handle, and a look for a word in the command
// tail. Freestanding, like the programs the probes stand beside.
#pragma once
#include "dos_codes.h"
#include "dos_request.h"
#include "dos_services.h"

inline void write(const char* text, uint16_t handle = standard_output) {
    uint16_t n = 0;
    while (text[n]) ++n;
    dos_write_bytes(handle, text, n);
}

inline void write_number(uint16_t value, uint16_t handle = standard_output) {
    char digits[6];  // 65535 and the terminator
    int i = 5;
    digits[i] = 0;
    do digits[--i] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    write(digits + i, handle);
}

inline bool contains(const char* tail, uint16_t length, const char* word) {
    for (uint16_t i = 0; i < length; ++i) {
        uint16_t k = 0;
        while (word[k] && i + k < length && tail[i + k] == word[k]) ++k;
        if (!word[k]) return true;
    }
    return false;
}
