// The vectors the machine compares bytes in, byte lane by byte lane, and
// the code compiled for the wider ones: the compilers' own words for both
// (vectors of GCC's extensions). vector_lanes.h has what is asked of their
// lanes.
#pragma once
#include <stdint.h>

// SSE2's 16 bytes, which every x86-64 has; AVX2's 32, for code between
// wide_vector_code_begin and vector_code_end, where the processor has them
// (wide_vectors_work); AVX-512's 64, for code between
// widest_vector_code_begin and vector_code_end, where it has those
// (widest_vectors_work).
using byte_vector = uint8_t __attribute__((vector_size(16)));
using wide_byte_vector = uint8_t __attribute__((vector_size(32)));
using widest_byte_vector = uint8_t __attribute__((vector_size(64)));
#if defined(__clang__)
#define wide_vector_code_begin \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define widest_vector_code_begin \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,avx512bw\"))), apply_to = function)")
#define vector_code_end _Pragma("clang attribute pop")
#else
#define wide_vector_code_begin _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define widest_vector_code_begin _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,avx512bw\")")
#define vector_code_end _Pragma("GCC pop_options")
#endif
// Whether the processor has the wide vectors, and the widest: the platform
// asks it (the scripted fake may have a processor without them where the
// host has them). One with the widest has the wide ones too.
bool wide_vectors_work();
bool widest_vectors_work();
