// Passing the plain lines of a log a chunk of bytes at a time, where the
// platform compares bytes by vectors: then the reader's work per line is
// left to the few lines that need it.
#pragma once
#include <stdint.h>

#include "byte_runs.h"
#include "compiler.h"
#include "dos_codes.h"
#include "platform_limits.h"
#include "sizes.h"
#include "text.h"
#include "vector_code.h"
#include "vector_lanes.h"

// Whether Vector is a vector of bytes, lane by lane, rather than a word.
template <typename Vector>
constexpr bool is_byte_vector = sizeof(Vector) > sizeof(machine_word);

// A chunk is 128 bytes, two of AVX-512's vectors, four of AVX2's or eight
// of SSE2's: its stop test is asked once for all of them.
constexpr uint16_t chunk_size = 128;

// The lines that the reader's loop passes are shorter than this: two of
// them side by side, or one beside the line kept before, keep both limits.
constexpr uint16_t short_line = 0x4000;
static_assert(2 * (short_line - 1) <= string_storage_size && short_line - 1 <= line_max_length, "short lines");

// The bytes that one pass of plain_chunks_length covers at most: a line
// that lies wholly in them is a short line.
constexpr uint16_t plain_run_most = short_line / chunk_size * chunk_size;

// What a chunk is searched for of the lead that every wanted line begins
// with, in every lane at once: its first byte and its last two (its first
// two bytes are in most lines of a NetWare log). Where the three stand, and
// where the platform can tell it cheaply a line begins, the lead's bytes up
// to the last are compared one by one, and only a line that begins with
// them stops the pass.
struct LeadProbe {
    const uint8_t* bytes;
    uint8_t first, before_last_byte, last_byte;
    uint16_t last;  // at least 1, at most text_run_overread: it is read behind the data
};

// The probe of lead, which must be at least two bytes long.
inline LeadProbe lead_probe(Text lead) {
    uint16_t last = static_cast<uint16_t>(lead.length - 1);
    if (last > text_run_overread) last = text_run_overread;
    return LeadProbe{lead.bytes, lead.bytes[0], lead.bytes[last - 1], lead.bytes[last], last};
}

// The byte at at begins a line, and the lead's bytes up to the probe's
// last stand there.
inline bool probe_fits(const uint8_t* at, const LeadProbe& probe) {
    if (at[-1] != carriage_return && at[-1] != line_feed) return false;
    for (uint16_t i = 0; i <= probe.last; ++i)
        if (at[i] != probe.bytes[i]) return false;
    return true;
}

// The length of the plain line at line, which ends right before start, at
// a CR or at the LF of a CR LF.
ALWAYS_INLINE uint16_t length_before(const uint8_t* line, const uint8_t* start) {
    const uint8_t* cr = start - 1;
    if (*cr == line_feed) --cr;
    return static_cast<uint16_t>(cr - line);
}

// The chunk pass in each width of vectors, each compiled for the
// processors that have it. Each counts its passes where its code is
// entered: a processor without its vectors must never get there, and the
// tests see by it that it does not (a pass covers up to 16 KiB: the count
// costs nothing).
namespace narrow_chunks {
inline uint32_t passes_made = 0;
#include "chunk_rule.h"
}  // namespace narrow_chunks

wide_vector_code_begin
namespace wide_chunks {
inline uint32_t passes_made = 0;
#include "chunk_rule.h"
}  // namespace wide_chunks
vector_code_end

widest_vector_code_begin
namespace widest_chunks {
inline uint32_t passes_made = 0;
#include "chunk_rule.h"
}  // namespace widest_chunks
vector_code_end

// Which vectors a pass is made in: the platform's byte_vector, or the wide
// or the widest ones where the processor has them.
enum class ChunkVectors : uint8_t { narrow, wide, widest };

inline ChunkVectors chunk_vectors() {
    if (widest_vectors_work()) return ChunkVectors::widest;
    return wide_vectors_work() ? ChunkVectors::wide : ChunkVectors::narrow;
}

// Where the platform compares by vectors: passes the plain lines from at,
// which begins a line behind the end of the one before it, in the vectors
// chosen. Moves at to the line that
// holds the first byte not passed, and last to the line before it; returns
// that byte. A pass that ends only for its length is followed by the next,
// from the line it ended in. Every line passed has a byte other than Ctrl-Z
// behind it, as the end test after it would find: a line that a Ctrl-Z
// follows is left where it is.
template <typename Vector, typename Wide, typename Widest>
inline uint8_t* pass_chunks(uint8_t*& at, uint8_t* end, const uint8_t*& last, Text lead, ChunkVectors vectors) {
    if constexpr (is_byte_vector<Vector>) {
        const LeadProbe probe = lead_probe(lead);
        for (;;) {
            uint16_t count = static_cast<uint16_t>(end - at);
            uint8_t* (*start_before)(uint8_t*, uint8_t*);  // the same width's, for the steps back
            uint16_t length;
            if (vectors == ChunkVectors::widest) {
                length = widest_chunks::plain_chunks_length<Widest>(at, count, probe);
                start_before = widest_chunks::line_start_before<Widest>;
            } else if (vectors == ChunkVectors::wide) {
                length = wide_chunks::plain_chunks_length<Wide>(at, count, probe);
                start_before = wide_chunks::line_start_before<Wide>;
            } else {
                length = narrow_chunks::plain_chunks_length<Vector>(at, count, probe);
                start_before = narrow_chunks::line_start_before<Vector>;
            }
            uint8_t* stop = at + length;
            uint8_t* start = start_before(at, stop);
            // No line ended before the stop, or the last one to end there is the
            // last of the data: the byte behind it, which no chunk held, ends it.
            if (start == at || *start == end_of_file_mark) return stop;
            // The line before start ends at its CR: the byte before the end, or
            // before the LF of a CR LF.
            uint8_t* cr = start - 1;
            if (*cr == line_feed) --cr;
            last = start_before(at, cr);
            at = start;
            if (length < plain_run_most) return stop;
        }
    } else {
        (void)end, (void)last, (void)lead, (void)vectors;
        return at;
    }
}
