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
#include "vector_lanes.h"

constexpr uint8_t chunk_cr = 0x0D, chunk_lf = 0x0A;

// Whether Vector is a vector of bytes, lane by lane, rather than a word.
template <typename Vector>
constexpr bool is_byte_vector = sizeof(Vector) > sizeof(machine_word);

// A chunk is 128 bytes, four of AVX2's vectors or eight of SSE2's: its stop
// test is asked once for all of them.
template <typename Vector>
constexpr uint16_t chunk_size = 128;

// The lines that the reader's loop passes are shorter than this: two of
// them side by side, or one beside the line kept before, keep both limits.
constexpr uint16_t short_line = 0x4000;
static_assert(2 * (short_line - 1) <= string_storage_size && short_line - 1 <= line_max_length, "short lines");

// The bytes that one pass of plain_chunks_length covers at most: a line
// that lies wholly in them is a short line.
template <typename Vector>
constexpr uint16_t plain_run_most = short_line / chunk_size<Vector> * chunk_size<Vector>;

// What a chunk is searched for of the lead that every wanted line begins
// with, in every lane at once: its first two bytes and its last two. Where
// the four stand, the lead's bytes up to the last are compared one by one,
// and only a line that begins with them stops the pass.
struct LeadProbe {
    const uint8_t* bytes;
    uint8_t first, second, before_last_byte, last_byte;
    uint16_t last;  // at most text_run_overread: it is read behind the data
};

// The probe of lead, which must be at least two bytes long.
inline LeadProbe lead_probe(Text lead) {
    uint16_t last = static_cast<uint16_t>(lead.length - 1);
    if (last > text_run_overread) last = text_run_overread;
    return LeadProbe{lead.bytes, lead.bytes[0], lead.bytes[1], lead.bytes[last - 1], lead.bytes[last], last};
}

// The byte at at begins a line, and the lead's bytes up to the probe's
// last stand there.
inline bool probe_fits(const uint8_t* at, const LeadProbe& probe) {
    if (at[-1] != chunk_cr && at[-1] != chunk_lf) return false;
    for (uint16_t i = 0; i <= probe.last; ++i)
        if (at[i] != probe.bytes[i]) return false;
    return true;
}

// Vectors go by reference: a wide one by value would be passed otherwise
// in code for processors with and without them.
template <typename Vector>
ALWAYS_INLINE void load_vector(Vector& vector, const uint8_t* at) {
    __builtin_memcpy(&vector, at, sizeof vector);
}

// The lanes of the vector at at whose byte stops a pass, FFh in each, in
// control and lead. control: a control byte (below 20h) other than a CR,
// or an LF right after a CR (a CR right after a CR stops it too). lead:
// the probe's bytes stand there. at[-1] and the bytes behind the vector up
// to the probe's last are read too.
template <typename Vector>
ALWAYS_INLINE void stop_lanes(Vector& control, Vector& lead, const uint8_t* at, const LeadProbe& probe) {
    typedef signed char Signed __attribute__((vector_size(sizeof(Vector))));
    Vector x, before, second, before_last, last;
    load_vector(x, at);
    load_vector(before, at - 1);
    load_vector(second, at + 1);
    load_vector(before_last, at + probe.last - 1);
    load_vector(last, at + probe.last);
    // The byte a line end has there, a CR or, right after a CR, an LF, turns
    // each lane into 0 where it stands; a control byte stays one, any other
    // byte stays 20h or above. Then the lanes from 1 to 1Fh stop, told by
    // one signed compare once 1 has become its lowest value.
    Vector after_cr = reinterpret_cast<Vector>(before == chunk_cr);
    Vector apart = x ^ ((after_cr & (chunk_cr ^ chunk_lf)) ^ chunk_cr);
    control = reinterpret_cast<Vector>(reinterpret_cast<Signed>(apart + 0x7F) < static_cast<signed char>(0x9F));
    lead = reinterpret_cast<Vector>(x == probe.first) & reinterpret_cast<Vector>(second == probe.second) &
           reinterpret_cast<Vector>(before_last == probe.before_last_byte) &
           reinterpret_cast<Vector>(last == probe.last_byte);
}

// The first byte of the vector at at that stops a pass: a control lane, or
// a lead lane that begins a line with the lead's bytes; sizeof(Vector)
// when none does.
template <typename Vector>
ALWAYS_INLINE uint16_t first_stop(const uint8_t* at, const LeadProbe& probe) {
    Vector control, lead;
    stop_lanes(control, lead, at, probe);
    uint64_t controls = lane_bits(control);
    for (uint64_t lanes = controls | lane_bits(lead); lanes; lanes &= lanes - 1) {
        uint16_t lane = lowest_set_bit(lanes);
        if (((controls >> lane) & 1) || probe_fits(at + lane, probe)) return lane;
    }
    return sizeof(Vector);
}

// The first byte of the chunk at at that stops a pass (stop_lanes); the
// chunk's size when none does. The lanes are asked all together first;
// only in a chunk where one of them is found, which is rare, are they
// looked at one by one.
template <typename Vector>
ALWAYS_INLINE uint16_t chunk_stop(const uint8_t* at, const LeadProbe& probe) {
    Vector any{};
    for (uint16_t i = 0; i < chunk_size<Vector>; i = static_cast<uint16_t>(i + sizeof(Vector))) {
        Vector control, lead;
        stop_lanes(control, lead, at + i, probe);
        any |= control | lead;
    }
    if (LIKELY(!any_lane(any))) return chunk_size<Vector>;
    for (uint16_t i = 0; i < chunk_size<Vector>; i = static_cast<uint16_t>(i + sizeof(Vector))) {
        uint16_t lane = first_stop<Vector>(at + i, probe);
        if (lane < sizeof(Vector)) return static_cast<uint16_t>(i + lane);
    }
    return chunk_size<Vector>;
}

// How many bytes from bytes hold only plain lines and their ends (CR, or
// CR LF) and no line that begins with the lead: up to the first byte that
// stops a pass, or whole chunks. bytes must begin a line, behind the end of
// the line before it; count bytes are there. At most plain_run_most, and
// the last chunk looked at has two bytes behind it in the count, so that a
// line that ends in the chunks has data behind its end.
template <typename Vector>
ALWAYS_INLINE uint16_t plain_chunks_length(const uint8_t* bytes, uint16_t count, const LeadProbe& probe) {
    constexpr uint16_t chunk = chunk_size<Vector>;
    if (count < chunk + 2) return 0;
    uint16_t last = static_cast<uint16_t>(count - chunk - 2);  // the furthest start of a chunk
    if (last > plain_run_most<Vector> - chunk) last = plain_run_most<Vector> - chunk;
    uint16_t length = 0;
    while (length <= last) {
        uint16_t passed = chunk_stop<Vector>(bytes + length, probe);
        length = static_cast<uint16_t>(length + passed);
        if (passed < chunk) break;
    }
    return length;
}

// The bytes behind from that begin a line, where [from, to) holds only
// plain lines and their ends: behind the last line end before to (an LF
// at to goes with a CR before it), or from. A word a step: in it the line
// ends are the only bytes below 20h, and a byte's lane tells it without a
// borrow from the others.
ALWAYS_INLINE uint8_t* line_start_before(uint8_t* from, uint8_t* to) {
    constexpr uint16_t w = sizeof(machine_word);
    constexpr machine_word ones = static_cast<machine_word>(~machine_word{0}) / 0xFF;
    uint8_t* at = to;
    while (at - from >= w) {
        machine_word word = load_word<machine_word>(at - w);
        machine_word low = static_cast<machine_word>(~(((word & ones * 0x7F) + ones * 0x60) | word) & ones * 0x80);
        if (low) {  // the highest lane flagged holds the line end
            at = at - w + (highest_set_bit(low) >> 3) + 1;
            break;
        }
        at -= w;
    }
    while (at > from && at[-1] != chunk_cr && at[-1] != chunk_lf) --at;
    if (at > from && at[-1] == chunk_cr && *at == chunk_lf) ++at;
    return at;
}

// The passes made in the wider vectors, counted where their code is
// entered: a processor without them must never get there, and the tests
// see by it that it does not (a pass covers up to 16 KiB: the count costs
// nothing).
inline uint32_t wide_passes_made = 0;

// The chunk pass in the wider vectors, compiled for the processors that
// have them.
template <typename Vector>
wide_vector_code NEVER_INLINE uint16_t wide_chunks_length(const uint8_t* bytes, uint16_t count, const LeadProbe& probe) {
    ++wide_passes_made;
    return plain_chunks_length<Vector>(bytes, count, probe);
}

// Where the platform compares by vectors: passes the plain lines from at,
// which begins a line behind the end of the one before it, in the wide
// vectors when wide (the processor has them). Moves at to the line that
// holds the first byte not passed, and last to the line before it; returns
// that byte. A pass that ends only for its length is followed by the next,
// from the line it ended in. Every line passed has a byte other than Ctrl-Z
// behind it, as the end test after it would find: a line that a Ctrl-Z
// follows is left where it is.
template <typename Vector, typename Wide>
inline uint8_t* pass_chunks(uint8_t*& at, uint8_t* end, const uint8_t*& last, uint16_t& last_length, Text lead,
                            bool wide) {
    if constexpr (is_byte_vector<Vector>) {
        const LeadProbe probe = lead_probe(lead);
        const uint16_t most = wide ? plain_run_most<Wide> : plain_run_most<Vector>;
        for (;;) {
            uint16_t count = static_cast<uint16_t>(end - at);
            uint16_t length = wide ? wide_chunks_length<Wide>(at, count, probe)
                                   : plain_chunks_length<Vector>(at, count, probe);
            uint8_t* stop = at + length;
            uint8_t* start = line_start_before(at, stop);
            // No line ended before the stop, or the last one to end there is the
            // last of the data: the byte behind it, which no chunk held, ends it.
            if (start == at || *start == end_of_file_mark) return stop;
            // The line before start ends at its CR: the byte before the end, or
            // before the LF of a CR LF.
            uint8_t* cr = start - 1;
            if (*cr == chunk_lf) --cr;
            last = line_start_before(at, cr);
            last_length = static_cast<uint16_t>(cr - last);
            at = start;
            if (length < most) return stop;
        }
    } else {
        (void)end, (void)last, (void)last_length, (void)lead, (void)wide;
        return at;
    }
}
