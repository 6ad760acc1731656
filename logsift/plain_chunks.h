// Passing the plain lines of a log a chunk of bytes at a time, where the
// platform compares bytes by vectors: then the reader's work per line is
// left to the few lines that need it.
#pragma once
#include <stdint.h>

#include "compiler.h"
#include "dos_codes.h"
#include "platform_limits.h"
#include "sizes.h"
#include "text.h"

constexpr uint8_t chunk_cr = 0x0D, chunk_lf = 0x0A;

// Whether Vector is a vector of bytes, lane by lane, rather than a word.
template <typename Vector>
constexpr bool is_byte_vector = sizeof(Vector) > sizeof(machine_word);

// A chunk is four vectors: its stop test is asked once for all four.
template <typename Vector>
constexpr uint16_t chunk_size = 4 * sizeof(Vector);

// The bytes that one pass of plain_chunks_length covers at most, whole
// chunks. A line that lies wholly in them is shorter, so that it keeps both
// limits beside any line kept before it: line_max_length plus this fits in
// the string storage.
template <typename Vector>
constexpr uint16_t plain_run_most =
    static_cast<uint16_t>((string_storage_size - line_max_length) / chunk_size<Vector> * chunk_size<Vector>);

// Vectors go by reference: a wide one by value would be passed otherwise
// in code for processors with and without them.
template <typename Vector>
ALWAYS_INLINE void load_vector(Vector& vector, const uint8_t* at) {
    __builtin_memcpy(&vector, at, sizeof vector);
}

// True when a lane of lanes is not 0.
template <typename Vector>
ALWAYS_INLINE bool any_lane(const Vector& lanes) {
    machine_word words[sizeof lanes / sizeof(machine_word)];
    __builtin_memcpy(words, &lanes, sizeof lanes);
    machine_word any = 0;
    for (machine_word word : words) any |= word;
    return any != 0;
}

// True when the chunk at at holds a byte that a pass must not cross: a
// control byte (below 20h) other than a CR or an LF right after a CR, or
// the first of the bytes first, second wherever they stand. at[-1] and the
// byte behind the chunk are read too.
template <typename Vector>
ALWAYS_INLINE bool chunk_stops(const uint8_t* at, uint8_t first, uint8_t second) {
    const Vector cr = Vector{} + chunk_cr, lf = Vector{} + chunk_lf, below = Vector{} + 0x20;
    const Vector lead0 = Vector{} + first, lead1 = Vector{} + second;
    Vector stop{};
    for (uint16_t i = 0; i < chunk_size<Vector>; i = static_cast<uint16_t>(i + sizeof(Vector))) {
        Vector x, before, behind;
        load_vector(x, at + i);
        load_vector(before, at + i - 1);
        load_vector(behind, at + i + 1);
        Vector x_cr = reinterpret_cast<Vector>(x == cr);
        Vector lf_after_cr = reinterpret_cast<Vector>(x == lf) & reinterpret_cast<Vector>(before == cr);
        Vector control = reinterpret_cast<Vector>(x < below) & ~(x_cr | lf_after_cr);
        Vector lead = reinterpret_cast<Vector>(x == lead0) & reinterpret_cast<Vector>(behind == lead1);
        stop |= control | lead;
    }
    return any_lane(stop);
}

// How many bytes from bytes, whole chunks, hold only plain lines and their
// ends (CR, or CR LF) and never first followed by second. bytes must begin a
// line, behind the end of the line before it; count bytes are there. At
// most plain_run_most, and the last chunk passed has two bytes behind it
// in the count, so that a line that ends in the chunks has data behind its
// end.
template <typename Vector>
ALWAYS_INLINE uint16_t plain_chunks_length(const uint8_t* bytes, uint16_t count, uint8_t first, uint8_t second) {
    constexpr uint16_t chunk = chunk_size<Vector>;
    if (count < chunk + 2) return 0;
    uint16_t last = static_cast<uint16_t>(count - chunk - 2);  // the furthest start of a chunk
    if (last > plain_run_most<Vector> - chunk) last = plain_run_most<Vector> - chunk;
    uint16_t length = 0;
    while (length <= last && !chunk_stops<Vector>(bytes + length, first, second))
        length = static_cast<uint16_t>(length + chunk);
    return length;
}

// The bytes behind from that begin a line, where [from, to) holds only
// plain lines and their ends: behind the last line end before to (an LF
// at to goes with a CR before it), or from.
ALWAYS_INLINE uint8_t* line_start_before(uint8_t* from, uint8_t* to) {
    uint8_t* at = to;
    while (at > from && at[-1] != chunk_cr && at[-1] != chunk_lf) --at;
    if (at > from && at[-1] == chunk_cr && *at == chunk_lf) ++at;
    return at;
}

// The passes made in the wider vectors, counted where their code is
// entered: a processor without them must never get there, and the tests
// see by it that it does not (a pass covers some 7 KiB: the count costs
// nothing).
inline uint32_t wide_passes_made = 0;

// The chunk pass in the wider vectors, compiled for the processors that
// have them.
template <typename Vector>
wide_vector_code NEVER_INLINE uint16_t wide_chunks_length(const uint8_t* bytes, uint16_t count, uint8_t first,
                                                          uint8_t second) {
    ++wide_passes_made;
    return plain_chunks_length<Vector>(bytes, count, first, second);
}

// Where the platform compares by vectors: passes the plain chunks from at,
// which begins a line behind the end of the one before it, in the wide
// vectors when wide (the processor has them). Moves at to the line that holds the
// first byte not passed, and last to the line before it; returns that byte.
// Every line passed has a byte other than Ctrl-Z behind it, as the end test
// after it would find: a line that a Ctrl-Z follows is left where it is.
template <typename Vector, typename Wide>
inline uint8_t* pass_chunks(uint8_t*& at, uint8_t* end, const uint8_t*& last, uint16_t& last_length, Text lead,
                            bool wide) {
    if constexpr (is_byte_vector<Vector>) {
        uint16_t count = static_cast<uint16_t>(end - at);
        uint8_t first = lead.bytes[0], second = lead.bytes[1];
        uint8_t* stop = at + (wide ? wide_chunks_length<Wide>(at, count, first, second)
                                   : plain_chunks_length<Vector>(at, count, first, second));
        uint8_t* start = line_start_before(at, stop);
        // No line ended in the chunks, or the last one to end there is the
        // last of the data: the byte behind it, which no chunk held, ends it.
        if (start == at || *start == end_of_file_mark) return stop;
        // The line before start ends at its CR: the byte before the end, or
        // before the LF of a CR LF.
        uint8_t* cr = start - 1;
        if (*cr == chunk_lf) --cr;
        last = line_start_before(at, cr);
        last_length = static_cast<uint16_t>(cr - last);
        at = start;
        return stop;
    } else {
        (void)end, (void)last, (void)last_length, (void)lead, (void)wide;
        return at;
    }
}
