// Writing the state back as a workstation file: the file's own lines in
// their order, the values that requests changed in place, and the keys that
// a request set but the file did not give at the end.
#include "file_text.h"
#include "netsim.h"

using namespace netsim;

namespace {

// A bounded output without a closing zero byte. Once a write finds no room, full stays set, so the
// writing functions need no result of their own and netsim_format looks at it once, at the end.
struct Writer {
    char* out;
    uint32_t capacity;
    uint32_t length;
    bool full;
};

void write(Writer& w, const char* s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        if (w.length == w.capacity) {
            w.full = true;
            return;
        }
        w.out[w.length++] = s[i];
    }
}
void write(Writer& w, const char* s) { write(w, s, length_of(s)); }

void write_number(Writer& w, uint32_t value, uint8_t least_digits = 1) {
    // Ten places hold the largest value, 4294967295; a greater least_digits would overrun them.
    char digits[10];
    write(w, digits, decimal(value, least_digits, digits));
}

void write_hex(Writer& w, uint8_t value) {
    write(w, &hex_digits[value >> 4], 1);
    write(w, &hex_digits[value & 15], 1);
}

// The values that requests change; the others are kept as the file gave them.
void write_value(Writer& w, const Workstation& ws, uint8_t key) {
    switch (key) {
    case key_server_clock: {
        const PcClock& c = ws.server_clock;
        const uint8_t fields[5] = {c.month, c.day, c.hour, c.minute, c.second};
        write_number(w, c.year, 4);
        for (uint8_t i = 0; i < 5; ++i) {
            // Picks the separator in front of each field by its index: hyphens before month and
            // day, a blank before the hour, colons before minute and second.
            write(w, &"-- ::"[i], 1);  // YYYY-MM-DD HH:MM:SS
            write_number(w, fields[i], 2);
        }
        break;
    }
    case key_server_offset: {
        // The sign is written apart and the negation done in unsigned arithmetic, because the
        // magnitude of -2147483648 does not fit an int32_t.
        uint32_t magnitude = static_cast<uint32_t>(ws.server_offset);
        if (ws.server_offset < 0) write(w, "-");
        write_number(w, ws.server_offset < 0 ? 0u - magnitude : magnitude);
        break;
    }
    case key_sets: write_number(w, ws.sets); break;
    case key_last_set:
        for (uint8_t i = 0; i < ws.last_set_length; ++i) {
            if (i) write(w, " ");
            write_hex(w, ws.last_set[i]);
        }
        break;
    case key_requests:
        for (uint32_t i = 0; i < ws.request_count; ++i) {
            if (i) write(w, " ");
            write(w, request_names[ws.requests[i]]);
        }
        break;
    }
}

// A changed line keeps what stands before its value.
void write_changed_line(Writer& w, const Workstation& ws, const char* text, uint8_t key, const Line& line) {
    Span whole{text + line.start, text + line.start + line.length};
    const char* equals = whole.p;
    while (equals < whole.end && *equals != '=') ++equals;
    Span name = trimmed(Span{whole.p, equals});
    // If the line names this key, everything up to the value is copied, indentation and spacing
    // included. If it names another, the whole line is replaced by this key and its value.
    if (equals < whole.end && same(name.p, span_length(name), key_names[key])) {
        Span value{equals + 1, whole.end};
        skip_blanks(value);
        write(w, whole.p, static_cast<uint32_t>(value.p - whole.p));
        // Only an empty value directly after the equals sign gets a blank: "sets=" becomes "sets=
        // 5", while "sets=4" becomes "sets=5".
        if (value.p == equals + 1 && value.p == value.end) write(w, " ");  // it was "key="
    } else {
        write(w, key_names[key]);
        write(w, " = ");
    }
    write_value(w, ws, key);
}

}  // namespace

bool netsim_format(const Workstation& ws, char* out, uint32_t capacity, uint32_t& length) {
    // Requests past the capacity were not kept, so a list written now would be short without
    // saying so.
    if (ws.requests_overflowed) return false;
    Writer w{out, capacity, 0, false};
    const char* text = ws.text;
    const uint32_t begin = first_line_start(text, ws.text_length);
    write(w, text, begin);  // a byte-order mark stays in front

    // New lines end as the file's own lines do.
    const char* ending = line_end;
    // The platform's line end serves only when the first line has none of its own, as in an empty
    // file.
    uint16_t ending_length = line_end_length;
    Line first = line_at(text, ws.text_length, begin);
    uint32_t first_end = first.start + first.length;
    if (first.next > first_end) {
        ending = text + first_end;
        ending_length = static_cast<uint16_t>(first.next - first_end);
    }

    for (uint32_t start = begin; start < ws.text_length;) {
        Line line = line_at(text, ws.text_length, start);
        start = line.next;
        // netsim_key_count stands for no owner: a comment, a blank line. The test of given
        // matters, since a key that is absent has line_start 0, which is also where a first line
        // can start.
        uint8_t owner = netsim_key_count;
        for (uint8_t k = 0; k < netsim_key_count; ++k)
            if (given(ws, static_cast<NetsimKey>(k)) && ws.line_start[k] == line.start) owner = k;
        if (owner != netsim_key_count && (ws.changed & bit(static_cast<NetsimKey>(owner)))) {
            write_changed_line(w, ws, text, owner, line);
            // The line's own ending is copied rather than the common one, so a file with mixed
            // endings keeps them, and a last line without one stays open.
            uint32_t end = line.start + line.length;
            write(w, text + end, line.next - end);
        } else {
            write(w, text + line.start, line.next - line.start);
        }
    }

    // A last line without a line end needs one before the first appended key, or the two would run
    // together. Each appended key then ends its own line, so this happens once.
    bool open_line = ws.text_length > begin && text[ws.text_length - 1] != '\n' && text[ws.text_length - 1] != '\r';
    for (uint8_t k = 0; k < netsim_key_count; ++k) {
        NetsimKey key = static_cast<NetsimKey>(k);
        if (given(ws, key) || !(ws.changed & bit(key))) continue;
        if (open_line) write(w, ending, ending_length);
        open_line = false;
        write(w, key_names[k]);
        write(w, " = ");
        write_value(w, ws, k);
        write(w, ending, ending_length);
    }
    write(w, text + ws.text_length, ws.file_length - ws.text_length);  // the Ctrl-Z and what follows it
    // length is set only on success; after a failure out may hold the beginning of a file.
    if (w.full) return false;
    length = w.length;
    return true;
}
