// The command tail as every program here splits it. Inline: each program
// splits it once, and a call would cost NETSIM.COM bytes it has not.
#pragma once
#include <stdint.h>

// Splits the length bytes of tail into words at blanks and tabs; a stretch
// in double quotes stays one word, without its quotes. The first word goes
// to word, at most capacity bytes of it, its length to word_length.
// Returns how many words there were.
static inline uint16_t split_command_tail(const char* tail, uint16_t length, char* word, uint16_t capacity,
                                          uint16_t& word_length) {
    auto separates = [](char c) { return c == ' ' || c == '\t'; };
    word_length = 0;
    uint16_t words = 0;
    uint16_t i = 0;
    for (;;) {
        while (i < length && separates(tail[i])) ++i;
        if (i >= length) break;
        ++words;
        bool quoted = false;
        for (; i < length && (quoted || !separates(tail[i])); ++i) {
            if (tail[i] == '"') quoted = !quoted;
            else if (words == 1 && word_length < capacity) word[word_length++] = tail[i];
        }
    }
    return words;
}
