#include "line_reader.h"

#include "byte_runs.h"
#include "compiler.h"
#include "dos_codes.h"
#include "input_file.h"
#include "plain_chunks.h"

namespace {

constexpr uint8_t nul = 0x00;
constexpr int16_t no_byte = -1;

// The window holds the kept text, the line being read and the bytes read
// ahead, in this order. The first two take string_storage_size at most, so
// a block always fits behind them once they move to the front. Behind the
// data a NUL stops every scan for text (first_flagged, text_stop), with
// room for what a scan reads past it.
alignas(input_alignment) uint8_t window[input_alignment - 1 + string_storage_size + input_block_size + 1 +
                                         text_run_overread];
uint8_t* const window_end = window + input_alignment - 1 + string_storage_size + input_block_size;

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

// The window's bytes move to a lower address, over themselves at times.
void move_in_window(uint8_t* to, const uint8_t* from, uint16_t count) { move_bytes(to, from, count); }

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
        // Of all the window holds, only the kept text and the line are
        // needed. Where they move up, to align the block behind them, the
        // line moves first.
        uint8_t* front = window + (-(kept.length + line_length) & (input_alignment - 1));
        uint8_t* line_to = front + kept.length;
        bool line_first = input_alignment > 1 && line_to > line;
        if (line_first && line_length) move_in_window(line_to, line, line_length);
        if (kept.bytes != front) move_in_window(front, kept.bytes, kept.length);
        if (!line_first && line != line_to) move_in_window(line_to, line, line_length);
        kept.bytes = front;
        line = line_to;
        to = line_to + line_length;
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

// The first control byte at or behind at (text_stop), in one copy kept out
// of line for every path but the common one.
RARELY_RUN uint8_t* first_control_byte(uint8_t* at) { return text_stop(at); }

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
    else if (line + line_length != next) move_in_window(line + line_length, next, count);
    line_length = static_cast<uint16_t>(line_length + count);
    next += count;
}

// The CR that ends the plain line at at, whose scan stopped at stop on
// something else than a CR LF: a byte of A0h or above (text), a lone CR,
// or the data's end (the next block is then read in behind it, while the
// line keeps its limits beside kept_length bytes and the window has room).
// nullptr for a line of another shape.
RARELY_RUN uint8_t* plain_line_cr(uint8_t* at, uint8_t* stop, uint16_t kept_length) {
    if (*stop >= 0x20) stop = first_control_byte(stop + 1);  // a byte of A0h or above: text
    while (stop + 1 >= data_end) {  // the byte after it is not there
        if (stop < data_end && *stop != carriage_return) return nullptr;
        if (line_room_error(kept_length, 0, static_cast<uint16_t>(stop - at)) || !read_behind()) return nullptr;
        stop = first_control_byte(stop);
    }
    return *stop == carriage_return ? stop : nullptr;
}

// The usual line, the only one a fast path takes, is text up to a CR LF:
// that is one compare at stop, the first_flagged byte of the line (an LF is
// data read, as the byte behind the data is a NUL).
ALWAYS_INLINE bool ends_in_cr_lf(const uint8_t* stop) {
    return LIKELY(load_word<uint16_t>(stop) == (carriage_return | line_feed << 8));
}

// The byte behind the end of a plain line, whose CR is at cr.
ALWAYS_INLINE uint8_t* behind_line_end(uint8_t* cr) { return cr + 1 + (cr[1] == line_feed); }

// Any line, across as many blocks as it needs.
RARELY_RUN Text read_line_across() {
    if (next_byte() == no_byte) raise_error(error_past_end, place_input);
    line_length = 0;
    for (;;) {
        take_into_line(static_cast<uint16_t>(first_control_byte(next) - next));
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
        uint8_t* cr = first_control_byte(next);
        uint8_t* after = cr + 2;
        if (!ends_in_cr_lf(cr) && (cr = plain_line_cr(next, cr, kept.length))) after = behind_line_end(cr);
        uint16_t length = cr ? static_cast<uint16_t>(cr - next) : 0;
        if (cr && !line_room_error(kept.length, 0, length)) {
            cr_line_end_met = true;
            Text text{next, length};
            next = after;
            return text;
        }
    }
    return read_line_across();
}

namespace {

// What pass_lines is asked: the caller's test, the lead of every line it
// takes, and the lead's last word. Kept here rather than in the loop's
// registers, which it needs for the lines.
struct Asked {
    LineTest wanted;
    Text lead;
    machine_word lead_tail;
} asked;

// Whether the line from at to its CR at cr, whose first two bytes are the
// lead's, is wanted: only when it is as long as the lead, and the lead's
// last word stands where it would, is the caller's test asked. A log's
// lines begin with the same few bytes more often than not.
NEVER_INLINE bool line_wanted(const uint8_t* at, const uint8_t* cr) {
    uint16_t length = static_cast<uint16_t>(cr - at);
    const Text lead = asked.lead;
    if (length < lead.length) return false;
    if (lead.length >= sizeof(machine_word) &&
        load_word<machine_word>(at + lead.length - sizeof(machine_word)) != asked.lead_tail)
        return false;
    return asked.wanted(Text{at, length});
}

// A line that the loop passes has the byte behind it looked at once, on
// one compare: a byte up to Ctrl-Z is rare there. Then true when the pass
// must end before the line: no byte is left behind it (a line that ends
// with the data has the next block read in behind it first, where there is
// room), or it is a Ctrl-Z that ends the data, as the end test would find.
RARELY_RUN bool ends_the_pass(const uint8_t* after) {
    if (after == data_end && !read_behind()) return true;
    return *after == end_of_file_mark && !device;
}

}  // namespace

// The scan's common case in one loop: a plain line, then the next, with no
// call and no bookkeeping per line; where vectors compare, whole chunks of
// such lines at once.
void pass_lines(uint8_t channel, LineTest wanted, Text lead) {
    check_channel(channel);
    if (!data_remains || kept.length >= short_line || lead.length < 2) return;
    uint8_t* at = next;
    const uint8_t* last = nullptr;  // the line before at; its length is told by where at begins
    const bool chunks = is_byte_vector<byte_vector> && lead.length >= 2 && lead.bytes[0] >= 0x20;
    uint8_t* chunks_again = at;  // the lines before this are taken one at a time
    const uint16_t lead_start = load_word<uint16_t>(lead.bytes);  // its first two bytes
    asked = Asked{wanted, lead,
                  lead.length >= sizeof(machine_word) ? load_word<machine_word>(lead.bytes + lead.length - sizeof(machine_word))
                                                      : 0};
    // Only positions move: the kept text is set once, to the last line taken.
    for (;;) {
        // A chunk pass begins behind a line end that this loop has met.
        if (chunks && last && at >= chunks_again) {
            uint8_t* stop = pass_chunks<byte_vector, wide_byte_vector, widest_byte_vector>(at, data_end, last, lead, vectors);
            chunks_again = stop + 1;  // the line that holds the stop is taken one at a time
        }
        // A line that ends in its first word at a CR LF is the short one:
        // no other test of its end and its length.
        machine_word lanes = flagged_lanes(at);
        uint8_t* cr = at + (lanes ? lowest_lane(lanes) : 0);
        uint8_t* after = cr + 2;
        if (!lanes || !ends_in_cr_lf(cr)) {
            if (!lanes) cr = first_flagged(at + sizeof(machine_word));
            after = cr + 2;
            if (!ends_in_cr_lf(cr)) {
                if (!(cr = plain_line_cr(at, cr, last ? length_before(last, at) : kept.length))) break;
                after = behind_line_end(cr);
            }
            if (cr - at >= short_line) break;  // left to read_line, which tests its limits
        }
        if (load_word<uint16_t>(at) == lead_start && line_wanted(at, cr)) break;
        if (*after <= end_of_file_mark && ends_the_pass(after)) break;
        last = at;
        at = after;
    }
    if (!last) return;
    next = at;
    kept = Text{last, length_before(last, at)};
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
