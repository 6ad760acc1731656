// The compiler's own words that program code uses (g++ and clang++ know
// them alike), named here once; every other file is plain C++. The words
// of the machine's vectors are each platform's: vector_code.h (their
// widths, the code compiled for them) and vector_lanes.h (their lanes).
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

// A definition that a build may leave out: its address is then null.
#define MAY_BE_MISSING __attribute__((weak))

// The compiler forgets what it knows of value: loads through a pointer so
// passed are made afresh, instead of words loaded before being kept in
// registers that a loop needs.
template <typename T>
ALWAYS_INLINE T forget_value(T value) {
    asm("" : "+r"(value));
    return value;
}

// The number of the lowest set bit; word must not be 0.
inline unsigned lowest_set_bit(uint32_t word) { return static_cast<unsigned>(__builtin_ctz(word)); }
inline unsigned lowest_set_bit(uint64_t word) { return static_cast<unsigned>(__builtin_ctzll(word)); }

// The number of the highest set bit; word must not be 0.
inline unsigned highest_set_bit(uint32_t word) { return static_cast<unsigned>(31 - __builtin_clz(word)); }
inline unsigned highest_set_bit(uint64_t word) { return static_cast<unsigned>(63 - __builtin_clzll(word)); }

// value's bytes from at, in the machine's byte order, at any alignment.
// By reference: a vector wider than the default's would be passed otherwise
// in code for processors with and without it.
template <typename T>
ALWAYS_INLINE void load_bytes(T& value, const uint8_t* at) {
    __builtin_memcpy(&value, at, sizeof value);
}

// A word of the bytes at at, in the machine's byte order, at any alignment.
template <typename Word>
inline Word load_word(const uint8_t* at) {
    Word word;
    __builtin_memcpy(&word, at, sizeof word);
    return word;
}

// count bytes copied from from to to, which do not overlap; the compiler
// picks the instructions or the call.
inline void copy_bytes(uint8_t* to, const uint8_t* from, uint16_t count) { __builtin_memcpy(to, from, count); }

// The same where the two may overlap.
inline void move_bytes(uint8_t* to, const uint8_t* from, uint16_t count) { __builtin_memmove(to, from, count); }
