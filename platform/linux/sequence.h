// Sequences for the terminal, built and written with only what a signal
// handler may call: no library formatting, no heap, write(2) itself.
#pragma once
#include <stddef.h>
#include <stdint.h>

// A sequence for the terminal, built without the library's formatting so
// that the signal handlers build theirs alike. Rows and columns from 0.
struct Sequence {
    char bytes[64];
    size_t length = 0;
    void put(const char* text);
    void number(unsigned n);
    void area(uint16_t top, uint16_t bottom);  // the scrolling area; the terminal then homes its cursor
    void move(uint16_t row, uint16_t col);
    void scroll_up(uint16_t lines);  // inside the area
};

// Writes all of bytes to fd, again after an interrupted write; gives up at
// any other failure, since a handler has no one to tell.
void write_whole(int fd, const char* bytes, size_t count);
