// The chunk pass in one width of vectors: plain_chunks.h includes this
// file once for each width, in a namespace of its own, compiled for the
// processors that have it; Vector is that width's vector. What is asked of
// the lanes comes from the platform (vector_lanes.h). No include guard:
// each inclusion is another width.

// The lanes that the platform's compares find in a Vector.
template <typename Vector>
using Lanes = decltype(lanes_equal(Vector{}, Vector{}));

// The lanes of the vector at at whose byte stops a pass, in control and
// lead. control: a control byte (below 20h) other than a CR, or an LF
// right after a CR (a CR right after a CR stops it too). lead: the probe's
// bytes stand there, where a line may begin as far as the platform tells. at[-1] and the bytes behind the vector up to the
// probe's last are read too.
template <typename Vector>
ALWAYS_INLINE void stop_lanes(Lanes<Vector>& control, Lanes<Vector>& lead, const uint8_t* at, const LeadProbe& probe) {
    Vector x, before, before_last, last;
    load_bytes(x, at);
    load_bytes(before, at - 1);
    load_bytes(before_last, at + probe.last - 1);
    load_bytes(last, at + probe.last);
    // The byte a line end has there, a CR or, right after a CR, an LF, turns
    // each lane into 0 where it stands; a control byte stays one, any other
    // byte stays 20h or above. Then the lanes from 1 to 1Fh stop, told by
    // one signed compare once 1 has become its lowest value.
    Lanes<Vector> after_cr = lanes_equal(before, Vector{} + carriage_return);
    Vector apart = x ^ bytes_where(after_cr, Vector{} + line_feed, Vector{} + carriage_return);
    control = lanes_signed_below(apart + 0x7F, Vector{} + 0x9F);
    lead = lanes_where_lines_may_begin(before, after_cr);
    lead = lanes_equal(x, Vector{} + probe.first, lead);
    lead = lanes_equal(before_last, Vector{} + probe.before_last_byte, lead);
    lead = lanes_equal(last, Vector{} + probe.last_byte, lead);
}

// The first byte of the vector at at that stops a pass: a control lane, or
// a lead lane that begins a line with the lead's bytes; sizeof(Vector)
// when none does.
template <typename Vector>
ALWAYS_INLINE uint16_t first_stop(const uint8_t* at, const LeadProbe& probe) {
    Lanes<Vector> control, lead;
    stop_lanes<Vector>(control, lead, at, probe);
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
    Lanes<Vector> any{};
    for (uint16_t i = 0; i < chunk_size; i = static_cast<uint16_t>(i + sizeof(Vector))) {
        Lanes<Vector> control, lead;
        stop_lanes<Vector>(control, lead, at + i, probe);
        any |= control | lead;
    }
    if (LIKELY(!any_lane(any))) return chunk_size;
    for (uint16_t i = 0; i < chunk_size; i = static_cast<uint16_t>(i + sizeof(Vector))) {
        uint16_t lane = first_stop<Vector>(at + i, probe);
        if (lane < sizeof(Vector)) return static_cast<uint16_t>(i + lane);
    }
    return chunk_size;
}

// How many bytes from bytes hold only plain lines and their ends (CR, or
// CR LF) and no line that begins with the lead: up to the first byte that
// stops a pass, or all but the last two of the count's bytes. bytes must
// begin a line, behind the end of the line before it; count bytes are
// there. At most plain_run_most, and the last chunk looked at has two bytes
// behind it in the count, so that a line that ends in the chunks has data
// behind its end. Kept out of its
// callers, compiled for this width's processors.
template <typename Vector>
inline NEVER_INLINE uint16_t plain_chunks_length(const uint8_t* bytes, uint16_t count, const LeadProbe& probe) {
    ++passes_made;
    if (count < chunk_size + 2) return 0;
    uint16_t last = static_cast<uint16_t>(count - chunk_size - 2);  // the furthest start of a chunk
    if (last > plain_run_most - chunk_size) last = plain_run_most - chunk_size;
    uint16_t length = 0;
    while (length <= last) {
        uint16_t passed = chunk_stop<Vector>(bytes + length, probe);
        length = static_cast<uint16_t>(length + passed);
        if (passed < chunk_size) break;
    }
    // Up to the data's end, the chunk that ends there, over bytes the one
    // before passed: they pass again, so the stop falls behind them.
    if (length > last && length < last + chunk_size) length = static_cast<uint16_t>(last + chunk_stop<Vector>(bytes + last, probe));
    return length;
}

// The bytes behind from that begin a line, where [from, to) holds only
// plain lines and their ends: behind the last line end before to (an LF
// at to goes with a CR before it), or from. A vector a step, from to back:
// in these bytes the line ends are the only ones below 20h. Kept out of its
// callers, compiled for this width's processors.
template <typename Vector>
inline NEVER_INLINE uint8_t* line_start_before(uint8_t* from, uint8_t* to) {
    uint8_t* at = to;
    while (at - from >= static_cast<ptrdiff_t>(sizeof(Vector))) {
        Vector x;
        load_bytes(x, at - sizeof(Vector));
        if (uint64_t ends = lane_bits(lanes_signed_below(x + 0x80, Vector{} + 0xA0))) {
            at = at - sizeof(Vector) + highest_set_bit(ends) + 1;  // behind the highest
            break;
        }
        at -= sizeof(Vector);
    }
    while (at > from && at[-1] != carriage_return && at[-1] != line_feed) --at;
    if (at > from && at[-1] == carriage_return && *at == line_feed) ++at;
    return at;
}
