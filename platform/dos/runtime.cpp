// What g++ may call on its own even in freestanding code: block copies and
// fills for records; and the moves of logsift's line reader (memmove).
#include <stddef.h>

namespace {

// Upwards, four bytes a step with the 386's REP MOVSD, then the last one to
// three: right for any copy to a lower address, over itself too, as each
// word is read before it is written. The direction flag is clear whenever
// program code runs (start.S, dos_int21).
void copy_up(void* dest, const void* src, size_t n) {
    size_t words = n >> 2, rest = n & 3;
    asm volatile("rep movsl\n\tmovl %[rest], %%ecx\n\trep movsb"
                 : "+D"(dest), "+S"(src), "+c"(words)
                 : [rest] "r"(rest)
                 : "memory");
}

}  // namespace

extern "C" {

void* memcpy(void* dest, const void* src, size_t n) {
    char* d = static_cast<char*>(dest);
    const char* s = static_cast<const char*>(src);
    while (n--) *d++ = *s++;
    return dest;
}

void* memmove(void* dest, const void* src, size_t n) {
    char* d = static_cast<char*>(dest);
    const char* s = static_cast<const char*>(src);
    if (d <= s || d >= s + n) {
        copy_up(dest, src, n);
    } else {
        d += n;
        s += n;
        while (n--) *--d = *--s;
    }
    return dest;
}

void* memset(void* dest, int value, size_t n) {
    char* d = static_cast<char*>(dest);
    while (n--) *d++ = static_cast<char>(value);
    return dest;
}

int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (; n; --n, ++x, ++y)
        if (*x != *y) return *x - *y;
    return 0;
}

}  // extern "C"
