// Sequences for the terminal, built and written so that a signal handler
// may do both.
#include "sequence.h"

#include <cerrno>
#include <unistd.h>

// Text that does not fit in the array is cut off, and no terminating zero is stored: length alone
// marks the end.
void Sequence::put(const char* text) {
    while (*text && length < sizeof bytes) bytes[length++] = *text++;
}

void Sequence::number(unsigned n) {
    char digits[12];
    int count = 0;
    // Digits come lowest first: 25 is stored as 5, 2 and copied out backwards. The test comes last
    // so that 0 still yields a digit.
    do digits[count++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) && count < 12);
    while (count && length < sizeof bytes) bytes[length++] = digits[--count];
}

void Sequence::area(uint16_t top, uint16_t bottom) {
    put("\x1b[");
    // The terminal counts from 1: rows 0 and 23 are sent as 1;24.
    number(top + 1u);
    put(";");
    number(bottom + 1u);
    put("r");
}

void Sequence::move(uint16_t row, uint16_t col) {
    put("\x1b[");
    number(row + 1u);
    put(";");
    number(col + 1u);
    put("H");
}

void Sequence::scroll_up(uint16_t lines) {
    put("\x1b[");
    number(lines);
    put("S");
}

void write_whole(int fd, const char* bytes, size_t count) {
    while (count) {
        ssize_t n = ::write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write of zero bytes ends here too, so the loop cannot spin.
            return;
        }
    }
}
