// The compiler's own words that logsift uses (g++ and clang++ know them
// alike), named here once; every other file is plain C++.
#pragma once
#include <stdint.h>

// A step always compiled into its caller, also into code for another
// processor than the default (wide_vector_code).
#define ALWAYS_INLINE inline __attribute__((always_inline))

// A step kept out of the caller, so that the caller's common path stays short.
#define NEVER_INLINE __attribute__((noinline))

// A step off the common path: kept out of its callers and compiled for
// size, also where the rest of its file is compiled for speed.
#define RARELY_RUN __attribute__((noinline, cold))

// The condition is nearly always true: its code is the straight path, and
// it stays a jump, never a conditional move or an add of its value, so
// that what follows need not wait for the bytes it tests.
#define LIKELY(condition) __builtin_expect_with_probability(!!(condition), 1, 0.999)

// The compiler forgets what it knows of value: loads through a pointer so
// passed are made afresh, instead of words loaded before being kept in
// registers that a loop needs.
template <typename T>
ALWAYS_INLINE T forget_value(T value) {
    asm("" : "+r"(value));
    return value;
}

// The condition is nearly always false: its code is off the straight path.
#define UNLIKELY(condition) __builtin_expect(!!(condition), 0)

// The number of the lowest set bit; word must not be 0.
inline unsigned lowest_set_bit(uint32_t word) { return static_cast<unsigned>(__builtin_ctz(word)); }
inline unsigned lowest_set_bit(uint64_t word) { return static_cast<unsigned>(__builtin_ctzll(word)); }

// The number of the highest set bit; word must not be 0.
inline unsigned highest_set_bit(uint32_t word) { return static_cast<unsigned>(31 - __builtin_clz(word)); }
inline unsigned highest_set_bit(uint64_t word) { return static_cast<unsigned>(63 - __builtin_clzll(word)); }

// A word of the bytes at at, in the machine's byte order, at any alignment.
template <typename Word>
inline Word load_word(const uint8_t* at) {
    Word word;
    __builtin_memcpy(&word, at, sizeof word);
    return word;
}
