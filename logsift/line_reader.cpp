#include "line_reader.h"

#include "byte_runs.h"
#include "compiler.h"
#include "dos_codes.h"
#include "input_file.h"
#include "plain_chunks.h"

namespace {

enum : uint8_t {
    nul = 0x00,
    line_feed = 0x0A,
    carriage_return = 0x0D,
};
constexpr int16_t no_byte = -1;

// The window holds, in this order, the kept text, the line being read and
// the bytes read ahead. A block is read in behind the data while there is
// room for one; else the kept text and the line move to the front first.
// Their lengths add up to string_storage_size at most, so a block always
// fits behind them, and a line that lies whole in the data is never copied.
// Behind the data stands a NUL that ends every scan for text there
// (first_flagged, text_stop), and room for what such a scan reads beyond it.
uint8_t window[string_storage_size + input_block_size + 1 + text_run_overread];
uint8_t* const window_end = window + string_storage_size + input_block_size;

Text kept;
uint8_t* line;         // the line being read by the byte rules
uint16_t line_length;  // 0 while none is being read
uint8_t* next;         // the next byte to hand out
uint8_t* data_end;     // behind the last byte read
uint16_t block_size;   // what a read asks for
bool device;           // a character device: no Ctrl-Z rule
bool data_remains;     // cleared for good at the physical end or a Ctrl-Z
bool physical_end_met; // a read gave 0 bytes: no read is asked again
bool cr_line_end_met;  // a line has ended at a CR
bool line_feed_met;    // an LF was taken into a line
ChunkVectors vectors;  // those of the chunk passes, as the processor has them

// Bytes move only to a lower address, over themselves at times; the
// platform moves them a word at a time.
void copy_bytes(uint8_t* to, const uint8_t* from, uint16_t count) { __builtin_memmove(to, from, count); }

// The data now ends at end: the byte behind it stops every scan for text.
void end_data_at(uint8_t* end) {
    data_end = end;
    *end = nul;
}

// Reads the next block once every byte read has been handed out; false at
// the physical end of the file.
NEVER_INLINE bool read_ahead() {
    if (physical_end_met) {
        data_remains = false;
        return false;
    }
    uint8_t* to = data_end;
    if (window_end - to < block_size) {
        // Of all the window holds, only the kept text and the line are needed.
        to = window;
        if (kept.bytes != to) copy_bytes(to, kept.bytes, kept.length);
        kept.bytes = to;
        to += kept.length;
        if (line != to) copy_bytes(to, line, line_length);
        line = to;
        to += line_length;
    }
    uint16_t count = read_block(to);
    if (count == 0) {
        physical_end_met = true;
        data_remains = false;
        return false;
    }
    next = to;
    end_data_at(to + count);
    return true;
}

// For a line that runs to the end of the data: reads the next block in
// behind it, as the byte rules would read it there, when the window has
// room for it without a move. False when none came (the physical end, or
// no room: then the byte rules read it).
NEVER_INLINE bool read_behind() {
    if (physical_end_met || window_end - data_end < block_size) return false;
    uint16_t count = read_block(data_end);
    if (count == 0) {
        physical_end_met = true;
        return false;
    }
    end_data_at(data_end + count);
    return true;
}

// text_stop, once, for the paths other than the common one.
RARELY_RUN uint8_t* text_stop_apart(uint8_t* at) { return text_stop(at); }

// The next byte, left in place, or no_byte. In a disk file a Ctrl-Z ends the
// data for good and is never handed out.
inline int16_t next_byte() {
    if (!data_remains) return no_byte;
    if (next == data_end && !read_ahead()) return no_byte;
    uint8_t byte = *next;
    if (byte == end_of_file_mark && !device) {
        data_remains = false;
        return no_byte;
    }
    return byte;
}

// The bytes stay where they lie, unless a dropped byte came between: then
// they close up.
void take_into_line(uint16_t count) {
    if (uint8_t error = line_room_error(kept.length, line_length, count)) raise_error(error, place_input);
    if (line_length == 0) line = next;
    else if (line + line_length != next) copy_bytes(line + line_length, next, count);
    line_length = static_cast<uint16_t>(line_length + count);
    next += count;
}

// plain_line for any end but CR LF in the data: a byte of A0h or above
// where the scan stopped, a lone CR, a line that runs to the end of the
// data, which has the next block read in behind it where the byte rules
// would read it (while its text, beside kept_length bytes kept, keeps both
// limits, and the window has room), or a line of another shape (nullptr).
RARELY_RUN uint8_t* unusual_plain_line(uint8_t* at, uint8_t* stop, uint16_t kept_length, uint16_t& length) {
    if (*stop >= 0x20) stop = text_stop_apart(stop + 1);  // a byte of A0h or above: text
    while (stop + 1 >= data_end) {  // the byte after it is not there
        if (stop < data_end && *stop != carriage_return) return nullptr;
        if (line_room_error(kept_length, 0, static_cast<uint16_t>(stop - at)) || !read_behind()) return nullptr;
        stop = text_stop_apart(stop);
    }
    if (*stop != carriage_return) return nullptr;
    length = static_cast<uint16_t>(stop - at);
    uint8_t* after = stop + 1;
    if (*after == line_feed) ++after;
    return after;
}

// The usual line, the only one a fast path takes: text up to a CR, the
// byte after the CR read too (an LF there goes with it). Gives the byte
// behind the line's end, and the text's length in length; nullptr for a
// line of any other shape.
// stop: first_flagged of at. The usual end, CR LF, is taken on two
// compares: an LF is data read, as the byte behind the data is a NUL.
ALWAYS_INLINE uint8_t* plain_line(uint8_t* at, uint8_t* stop, uint16_t kept_length, uint16_t& length) {
    if (LIKELY(stop[0] == carriage_return && stop[1] == line_feed)) {
        length = static_cast<uint16_t>(stop - at);
        return stop + 2;
    }
    return unusual_plain_line(at, stop, kept_length, length);
}

// Any line, across as many blocks as it needs.
RARELY_RUN Text read_line_across() {
    if (next_byte() == no_byte) raise_error(error_past_end, place_input);
    line_length = 0;
    for (;;) {
        take_into_line(static_cast<uint16_t>(text_stop_apart(next) - next));
        int16_t byte = next_byte();
        if (byte == no_byte) break;
        if (byte == carriage_return) {
            cr_line_end_met = true;
            ++next;
            if (next_byte() == line_feed) ++next;
            break;
        }
        if (byte == nul) {
            // NUL bytes vanish, a whole run at once.
            next += nul_run_length(next, static_cast<uint16_t>(data_end - next));
            continue;
        }
        if (byte == line_feed) {
            // The LF bytes of a run and the byte after them are all data.
            line_feed_met = true;
            do take_into_line(1);
            while (next_byte() == line_feed);
            byte = next_byte();
            if (byte == no_byte) break;
            if (byte == nul) ++next;
            else take_into_line(1);
            continue;
        }
        take_into_line(1);  // any other control byte is data
    }
    Text text{line, line_length};
    line_length = 0;
    return text;
}

}  // namespace

void open_for_input(Text name, uint8_t channel) {
    open_file(name, channel);
    block_size = file_block_size();
    device = file_is_device();
    kept = Text{window, 0};
    line = next = window;
    end_data_at(window);
    line_length = 0;
    data_remains = true;
    physical_end_met = false;
    cr_line_end_met = line_feed_met = false;
    vectors = chunk_vectors();
}

Text read_line(uint8_t channel) {
    check_channel(channel);
    // Nearly every line is a plain line: it is taken where it lies. A Ctrl-Z
    // after the CR is left for the next look at the data, which ends there.
    if (data_remains) {
        uint16_t length;
        uint8_t* after = plain_line(next, text_stop_apart(next), kept.length, length);
        if (after && !line_room_error(kept.length, 0, length)) {
            cr_line_end_met = true;
            Text text{next, length};
            next = after;
            return text;
        }
    }
    return read_line_across();
}

// True when the line at at, length bytes long, does not begin with lead
// (and lead is not empty): one compare with its first byte, first, refuses
// nearly every line.
ALWAYS_INLINE bool outside_lead(const uint8_t* at, uint16_t length, Text lead, uint8_t first) {
    if (*at != first) return lead.length != 0;
    return lead.length && (length < lead.length || (lead.length > 1 && at[1] != lead.bytes[1]));
}

// The scan's common case in one loop: a plain line, then the next, with no
// call and no bookkeeping per line; where vectors compare, whole chunks of
// such lines at once.
void pass_lines(uint8_t channel, LineTest wanted, Text lead) {
    check_channel(channel);
    if (!data_remains || kept.length >= short_line) return;
    uint8_t* at = next;
    const uint8_t* last = nullptr;
    uint16_t last_length = kept.length;
    const bool chunks = is_byte_vector<byte_vector> && lead.length >= 2 && lead.bytes[0] >= 0x20;
    uint8_t* chunks_again = at;  // the lines before this are taken one at a time
    const uint8_t first = lead.length ? lead.bytes[0] : 0;
    // Only positions move: the kept text is set once, to the last line taken.
    for (;;) {
        // A chunk pass begins behind a line end that this loop has met.
        if (chunks && last && at >= chunks_again) {
            uint8_t* stop = pass_chunks<byte_vector, wide_byte_vector, widest_byte_vector>(at, data_end, last, last_length, lead,
                                                                                             vectors);
            chunks_again = stop + 1;  // the line that holds the stop is taken one at a time
        }
        uint16_t length;
        uint8_t* after = plain_line(at, first_flagged(at), last_length, length);
        if (!after) break;
        if (length >= short_line) break;  // left to read_line, which tests its limits
        if (!outside_lead(at, length, lead, first) && wanted(Text{at, length})) break;
        // The end test must find a byte other than Ctrl-Z: a line that
        // ends with the data has the next block read in behind it first.
        if (after == data_end && !read_behind()) break;
        if (*after == end_of_file_mark && !device) break;
        last = at;
        last_length = length;
        at = after;
    }
    if (!last) return;
    next = at;
    kept = Text{last, last_length};
    cr_line_end_met = true;  // as read_line notes each line that ends at a CR
}

bool at_end(uint8_t channel) {
    check_channel(channel);
    return next_byte() == no_byte;
}

bool lines_end_in_lf_only() { return line_feed_met && !cr_line_end_met; }

Text keep_text(Text text) {
    kept = text;
    return kept;
}

Text kept_text() { return kept; }
