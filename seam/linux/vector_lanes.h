// What the chunk pass asks of the lanes of the machine's vectors
// (vector_code.h): which lanes hold the same byte as another vector's,
// or a lower one taken as signed, the bytes of one vector or another lane
// by lane as lanes found say, and the lanes found as bits (one a lane, the
// lowest lane the lowest bit). SSE2's and AVX2's lanes found are vectors,
// FFh in a lane found; AVX-512's are the 64 bits of its mask registers.
#pragma once
#include <stdint.h>

#include "compiler.h"
#include "dos_codes.h"  // the line ends
#include "vector_code.h"

// Signed lanes for the compare; char lanes for the compilers' own words.
using signed_byte_vector = signed char __attribute__((vector_size(16)));
using signed_wide_byte_vector = signed char __attribute__((vector_size(32)));
using char_byte_vector = char __attribute__((vector_size(16)));
using char_widest_byte_vector = char __attribute__((vector_size(64)));

// SSE2's.
ALWAYS_INLINE byte_vector lanes_equal(const byte_vector& a, const byte_vector& b) {
    return reinterpret_cast<byte_vector>(a == b);
}
// The lanes found by lanes_equal that are in within as well.
ALWAYS_INLINE byte_vector lanes_equal(const byte_vector& a, const byte_vector& b, const byte_vector& within) {
    return reinterpret_cast<byte_vector>(a == b) & within;
}
ALWAYS_INLINE byte_vector lanes_signed_below(const byte_vector& a, const byte_vector& b) {
    return reinterpret_cast<byte_vector>(reinterpret_cast<signed_byte_vector>(a) <
                                         reinterpret_cast<signed_byte_vector>(b));
}
ALWAYS_INLINE byte_vector bytes_where(const byte_vector& lanes, const byte_vector& found, const byte_vector& other) {
    return (lanes & (found ^ other)) ^ other;
}
// Where a line may begin, told by the byte before (before) and the lanes
// after a CR (after_cr): SSE2's and AVX2's vectors leave it to the lead's
// bytes, the test would cost them a third of the pass.
ALWAYS_INLINE byte_vector lanes_where_lines_may_begin(const byte_vector&, const byte_vector&) { return ~byte_vector{}; }
ALWAYS_INLINE uint64_t lane_bits(const byte_vector& lanes) {
    return static_cast<uint16_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<char_byte_vector>(lanes)));
}
ALWAYS_INLINE bool any_lane(const byte_vector& lanes) { return lane_bits(lanes) != 0; }
// AVX2's, the bits by SSE2's instruction, half by half.
wide_vector_code_begin
ALWAYS_INLINE wide_byte_vector lanes_equal(const wide_byte_vector& a, const wide_byte_vector& b) {
    return reinterpret_cast<wide_byte_vector>(a == b);
}
ALWAYS_INLINE wide_byte_vector lanes_equal(const wide_byte_vector& a, const wide_byte_vector& b,
                                       const wide_byte_vector& within) {
    return reinterpret_cast<wide_byte_vector>(a == b) & within;
}
ALWAYS_INLINE wide_byte_vector lanes_signed_below(const wide_byte_vector& a, const wide_byte_vector& b) {
    return reinterpret_cast<wide_byte_vector>(reinterpret_cast<signed_wide_byte_vector>(a) <
                                              reinterpret_cast<signed_wide_byte_vector>(b));
}
ALWAYS_INLINE byte_vector low_half(const wide_byte_vector& v) {
    return __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
ALWAYS_INLINE byte_vector high_half(const wide_byte_vector& v) {
    return __builtin_shufflevector(v, v, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
}
ALWAYS_INLINE wide_byte_vector bytes_where(const wide_byte_vector& lanes, const wide_byte_vector& found,
                                       const wide_byte_vector& other) {
    return (lanes & (found ^ other)) ^ other;
}
ALWAYS_INLINE wide_byte_vector lanes_where_lines_may_begin(const wide_byte_vector&, const wide_byte_vector&) {
    return ~wide_byte_vector{};
}
ALWAYS_INLINE uint64_t lane_bits(const wide_byte_vector& lanes) {
    return lane_bits(low_half(lanes)) | lane_bits(high_half(lanes)) << 16;
}
ALWAYS_INLINE bool any_lane(const wide_byte_vector& lanes) { return any_lane(low_half(lanes) | high_half(lanes)); }
vector_code_end

// AVX-512's: compares into mask registers (predicate 0 equal, 1 less).
widest_vector_code_begin
ALWAYS_INLINE uint64_t lanes_equal(const widest_byte_vector& a, const widest_byte_vector& b) {
    return __builtin_ia32_cmpb512_mask(reinterpret_cast<char_widest_byte_vector>(a),
                                       reinterpret_cast<char_widest_byte_vector>(b), 0, ~uint64_t{0});
}
// Within a mask the compare asks only those lanes: no step of its own.
ALWAYS_INLINE uint64_t lanes_equal(const widest_byte_vector& a, const widest_byte_vector& b, uint64_t within) {
    return __builtin_ia32_cmpb512_mask(reinterpret_cast<char_widest_byte_vector>(a),
                                       reinterpret_cast<char_widest_byte_vector>(b), 0, within);
}
ALWAYS_INLINE uint64_t lanes_signed_below(const widest_byte_vector& a, const widest_byte_vector& b) {
    return __builtin_ia32_cmpb512_mask(reinterpret_cast<char_widest_byte_vector>(a),
                                       reinterpret_cast<char_widest_byte_vector>(b), 1, ~uint64_t{0});
}
ALWAYS_INLINE widest_byte_vector bytes_where(uint64_t lanes, const widest_byte_vector& found,
                                         const widest_byte_vector& other) {
    widest_byte_vector mask = reinterpret_cast<widest_byte_vector>(__builtin_ia32_cvtmask2b512(lanes));
    return (mask & (found ^ other)) ^ other;
}
// AVX-512's masks tell it on a compare: behind a CR, or behind an LF.
ALWAYS_INLINE uint64_t lanes_where_lines_may_begin(const widest_byte_vector& before, uint64_t after_cr) {
    return after_cr | lanes_equal(before, widest_byte_vector{} + line_feed);
}
ALWAYS_INLINE uint64_t lane_bits(uint64_t lanes) { return lanes; }
ALWAYS_INLINE bool any_lane(uint64_t lanes) { return lanes != 0; }
vector_code_end

