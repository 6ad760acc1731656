// The lanes of the machine's vectors (platform_limits.h) that a compare
// found, FFh in each, as bits: one a lane, the lowest lane the lowest bit.
// SSE2's instruction for it serves AVX2's vectors too, half by half, so
// that no step here needs the wide vectors' code.
#pragma once
#include <stdint.h>

#include "platform_limits.h"

using signed_byte_vector = char __attribute__((vector_size(16)));

inline __attribute__((always_inline)) uint64_t lane_bits(const byte_vector& lanes) {
    return static_cast<uint16_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<signed_byte_vector>(lanes)));
}

inline __attribute__((always_inline)) uint64_t lane_bits(const wide_byte_vector& lanes) {
    byte_vector low = __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    byte_vector high = __builtin_shufflevector(lanes, lanes, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                               30, 31);
    return lane_bits(low) | lane_bits(high) << 16;
}

// Whether a lane was found: the halves of AVX2's vectors are put together
// first.
inline __attribute__((always_inline)) bool any_lane(const byte_vector& lanes) { return lane_bits(lanes) != 0; }

inline __attribute__((always_inline)) bool any_lane(const wide_byte_vector& lanes) {
    byte_vector low = __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    byte_vector high = __builtin_shufflevector(lanes, lanes, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                               30, 31);
    return lane_bits(low | high) != 0;
}
