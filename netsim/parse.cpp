// Reading a workstation file: every key's value, with the defaults where the
// file gives none, and where each given key's line lies, so that the writer
// can keep the file's comments and order.
#include "calendar.h"
#include "dos_codes.h"
#include "file_text.h"
#include "netsim.h"

using namespace netsim;

namespace {

// ---------------------------------------------------------------- words

// The next blank-separated word of s, taken off it.
Span next_word(Span& s) {
    skip_blanks(s);
    // An empty word, with p equal to end, means that nothing but blanks was left. The loops over
    // lists of words stop on it.
    Span word{s.p, s.p};
    while (word.end < s.end && !is_blank(*word.end)) ++word.end;
    s.p = word.end;
    return word;
}

// Without a match s stays where it was, so a caller can try for an optional character, as
// read_offset does with the minus sign.
bool take_char(Span& s, char c) {
    if (s.p == s.end || *s.p != c) return false;
    ++s.p;
    return true;
}

// Exactly count decimal digits.
bool take_digits(Span& s, uint8_t count, uint16_t& value) {
    value = 0;
    // On failure the digits already taken stay taken, so the caller must give up on the span
    // rather than try another form. With at most four digits the value fits its 16 bits.
    for (uint8_t i = 0; i < count; ++i) {
        if (s.p == s.end || !is_digit(*s.p)) return false;
        value = static_cast<uint16_t>(value * 10 + (*s.p++ - '0'));
    }
    return true;
}

// Gives -1 for anything that is no digit, which callers must test before they use the result as a
// number.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Malformed and too large are kept apart because the readers word the two refusals differently.
enum NumberVerdict : uint8_t { number_ok, number_malformed, number_too_large };

// Decimal, or hexadecimal after 0x; the whole span.
NumberVerdict read_number(Span s, uint32_t& value) {
    value = 0;
    uint32_t base = 10;
    // The prefix counts only with a digit place after it. A bare "0x" is read as decimal and fails
    // on the x, and so does "0X1F", as the prefix is lower case only.
    if (span_length(s) > 2 && s.p[0] == '0' && s.p[1] == 'x') {
        base = 16;
        s.p += 2;
    }
    if (s.p == s.end) return number_malformed;
    // Overflow is remembered instead of returned at once, so that a bad character further on still
    // makes the number malformed.
    bool large = false;
    for (; s.p < s.end; ++s.p) {
        int d = hex_digit(*s.p);
        if (d < 0 || static_cast<uint32_t>(d) >= base) return number_malformed;
        // Tests before multiplying. For 4294967296 the value is 429496729 when the digit 6 comes,
        // and (4294967295 - 6) / 10 is 429496728, so the number is too large; with a last digit of
        // 5 the quotient is 429496729 and it passes.
        if (value > (0xFFFFFFFFu - static_cast<uint32_t>(d)) / base) large = true;
        value = value * base + static_cast<uint32_t>(d);
    }
    return large ? number_too_large : number_ok;
}

// ---------------------------------------------------------------- messages

struct Message {
    // Points into the caller's NetsimError, so the text outlives the parse. length counts the
    // bytes before the closing zero byte.
    char* text;
    uint8_t length;
};
constexpr uint8_t message_capacity = sizeof(NetsimError{}.what) - 1;

// Appends what fits and drops the rest silently. The text is closed by a zero byte after every
// call, so it can be read at any stage; message_capacity leaves the place for that byte.
void put(Message& m, const char* s, uint32_t n) {
    for (uint32_t i = 0; i < n && m.length < message_capacity; ++i) m.text[m.length++] = s[i];
    m.text[m.length] = 0;
}
void put(Message& m, const char* s) { put(m, s, length_of(s)); }

// Bytes of the file as a message shows them: a control byte as \xHH, so
// that none acts on the terminal the message goes to.
void put_shown(Message& m, const char* s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t c = static_cast<uint8_t>(s[i]);
        const char escaped[4] = {'\\', 'x', hex_digits[c >> 4], hex_digits[c & 15]};
        if (is_printable(c)) put(m, &s[i], 1);
        else put(m, escaped, 4);
    }
}

void put_number(Message& m, uint32_t value) {
    char digits[10];
    put(m, digits, decimal(value, 1, digits));
}

// ---------------------------------------------------------------- values

// The refusals that name a limit, each held to the one it names. Literals
// where they are used, as the other refusals are: in a named array each
// would cost NETSIM.COM bytes it has not.
#define YEAR_OUTSIDE "needs a year from 1980 to 2099"
static_assert(number_in(YEAR_OUTSIDE, 0) == first_year && number_in(YEAR_OUTSIDE, 1) == last_year,
              "the years that the message names are the calendar's");
#define LAST_SET_TOO_LONG "holds more than 32 bytes"
static_assert(number_in(LAST_SET_TOO_LONG, 0) == netsim_last_set_size, "the bytes of a set request kept");
#define NAME_TOO_LONG "is longer than 47 bytes"
static_assert(number_in(NAME_TOO_LONG, 0) == netsim_name_size - 1, "a server name's bytes, its zero byte aside");

// Why a value is refused; filled by the readers below.
struct Refusal {
    // Carries the message and the key together, so that each reader states only its reason and
    // refuse puts the key's name in front.
    Message& m;
    NetsimKey key;
};

// Returns false so that a reader can refuse and return in one statement. Readers whose reason has
// a variable end, such as a limit, append it after this call.
bool refuse(Refusal& r, const char* why) {
    put(r.m, "'");
    put(r.m, key_names[r.key]);
    put(r.m, "' ");
    put(r.m, why);
    return false;
}

// out is written even when the value is refused, so it should be a variable of the caller's own
// and not a field of the state.
bool read_ranged(Refusal& r, Span value, uint32_t highest, uint32_t& out) {
    NumberVerdict verdict = read_number(value, out);
    if (verdict == number_malformed) return refuse(r, "needs a number, decimal or 0x hexadecimal");
    // The verdict has to be tested beside the limit: with the highest 32-bit value as the limit,
    // out > highest cannot be true, and an overflowed number has wrapped to something that looks
    // valid.
    if (verdict == number_too_large || out > highest) {
        refuse(r, "is out of range 0-");
        put_number(r.m, highest);
        return false;
    }
    return true;
}

// 0 up to the largest value of out's type.
template <typename Unsigned>
bool read_unsigned(Refusal& r, Span value, Unsigned& out) {
    uint32_t v;
    // Converting all ones to the field's type gives its limit: 255 for a uint8_t, 65535 for a
    // uint16_t, 4294967295 for a uint32_t.
    if (!read_ranged(r, value, static_cast<Unsigned>(~0u), v)) return false;
    out = static_cast<Unsigned>(v);
    return true;
}

bool read_choice(Refusal& r, Span value, const char* yes, const char* no, bool& out) {
    // The match is exact, letter case included.
    if (same(value.p, span_length(value), yes)) out = true;
    else if (same(value.p, span_length(value), no)) out = false;
    else {
        refuse(r, "needs ");
        put(r.m, yes);
        put(r.m, " or ");
        put(r.m, no);
        return false;
    }
    return true;
}

bool read_dos_version(Refusal& r, Span value, Workstation& ws) {
    Span major{value.p, value.p};
    while (major.end < value.end && *major.end != '.') ++major.end;
    // Starts at the point itself, which take_char then removes. A second point stays in the minor
    // part and fails the digit check.
    Span minor{major.end, value.end};
    bool digits = major.p < major.end && take_char(minor, '.') && minor.p < minor.end;
    // Checking for decimal digits first keeps out the 0x form that read_number would accept. The
    // parts are plain numbers, not a fraction: 6.20 gives 6 and 20, while 6.2 gives 6 and 2.
    for (const char* p = major.p; digits && p < major.end; ++p) digits = is_digit(*p);
    for (const char* p = minor.p; digits && p < minor.end; ++p) digits = is_digit(*p);
    if (!digits) return refuse(r, "needs M.N, two decimal numbers such as 6.20");
    uint32_t m, n;
    if (read_number(major, m) != number_ok || read_number(minor, n) != number_ok || m > 255 || n > 255)
        return refuse(r, "has a number out of range 0-255");
    ws.dos_major = static_cast<uint8_t>(m);
    ws.dos_minor = static_cast<uint8_t>(n);
    return true;
}

// YYYY-MM-DD HH:MM:SS, and .hh when hundredths is set.
bool read_clock(Refusal& r, Span value, bool hundredths, PcClock& out) {
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, cents = 0;
    Span s = value;
    // The first part that fails stops the chain, and shape stays false from there on. One blank
    // between date and time is required; skip_blanks allows more.
    bool shape = take_digits(s, 4, year) && take_char(s, '-') && take_digits(s, 2, month) &&
                 take_char(s, '-') && take_digits(s, 2, day) && s.p < s.end && is_blank(*s.p);
    skip_blanks(s);
    shape = shape && take_digits(s, 2, hour) && take_char(s, ':') && take_digits(s, 2, minute) &&
            take_char(s, ':') && take_digits(s, 2, second);
    if (hundredths) shape = shape && take_char(s, '.') && take_digits(s, 2, cents);
    // Anything left over is refused too, so a server_clock with hundredths fails here.
    if (!shape || s.p != s.end)
        return refuse(r, hundredths ? "needs YYYY-MM-DD HH:MM:SS.hh" : "needs YYYY-MM-DD HH:MM:SS");
    if (year < first_year || year > last_year) return refuse(r, YEAR_OUTSIDE);
    if (!valid_date(year, month, day)) return refuse(r, "is not a date of the calendar");
    if (hour > 23 || minute > 59 || second > 59) return refuse(r, "is not a time of day");
    // The result is filled only after every check, and the weekday is derived from a date already
    // known to be valid; the file does not give it.
    out.year = year;
    out.month = static_cast<uint8_t>(month);
    out.day = static_cast<uint8_t>(day);
    out.weekday = weekday_of(year, out.month, out.day);
    out.hour = static_cast<uint8_t>(hour);
    out.minute = static_cast<uint8_t>(minute);
    out.second = static_cast<uint8_t>(second);
    out.hundredths = static_cast<uint8_t>(cents);
    return true;
}

// The number after the sign may also be hexadecimal: -0x10 is -16.
bool read_offset(Refusal& r, Span value, int32_t& out) {
    bool negative = take_char(value, '-');
    uint32_t magnitude;
    NumberVerdict verdict = read_number(value, magnitude);
    if (verdict == number_malformed) return refuse(r, "needs whole seconds, such as -2 or 3600");
    // The negative side reaches one further than the positive, as a 32-bit signed number does. For
    // -2 the subtraction below gives FFFFFFFEh, which converts to -2.
    uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    if (verdict == number_too_large || magnitude > limit)
        return refuse(r, "is out of range -2147483648 to 2147483647");
    out = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}

bool read_clock_bytes(Refusal& r, Span value, Workstation& ws) {
    for (uint8_t i = 0; i < 7; ++i) {
        Span word = next_word(value);
        // Too few numbers end here on an empty word, too many at the check after the loop, both
        // with the same message.
        if (word.p == word.end) return refuse(r, "needs seven numbers 0-255");
        if (!read_unsigned(r, word, ws.server_clock_bytes[i])) return false;
    }
    skip_blanks(value);
    if (value.p != value.end) return refuse(r, "needs seven numbers 0-255");
    return true;
}

// An empty value is accepted and leaves a length of 0, which is also what the writer puts out for
// no bytes.
bool read_last_set(Refusal& r, Span value, Workstation& ws) {
    ws.last_set_length = 0;
    for (Span word = next_word(value); word.p != word.end; word = next_word(value)) {
        int high = hex_digit(word.p[0]);
        // A word of any length but two gets -1 here and is refused, so "A" and "0CA" both fail.
        // "CA" gives 12 and 10, stored as 12 * 16 + 10 = 202.
        int low = span_length(word) == 2 ? hex_digit(word.p[1]) : -1;
        if (high < 0 || low < 0) return refuse(r, "needs bytes of two hexadecimal digits each");
        // Tested before the store, so a thirty-third byte is refused and not written past the
        // array.
        if (ws.last_set_length == netsim_last_set_size) return refuse(r, LAST_SET_TOO_LONG);
        ws.last_set[ws.last_set_length++] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// Stores each name's place in request_names, which write_value uses as an index again; reordering
// that table would change what the codes mean. An empty list is accepted.
bool read_requests(Refusal& r, Span value, Workstation& ws) {
    ws.request_count = 0;
    for (Span word = next_word(value); word.p != word.end; word = next_word(value)) {
        uint8_t code = 0;
        while (code < request_name_count && !same(word.p, span_length(word), request_names[code])) ++code;
        if (code == request_name_count) {
            refuse(r, "lists an unknown request: ");
            put_shown(r.m, word.p, span_length(word));
            return false;
        }
        list_request(ws, code);
    }
    return true;
}

// Most readers store straight into ws, so after a refusal it may hold part of a value.
// netsim_parse stops at the first false.
bool read_value(Workstation& ws, NetsimKey key, Span value, Message& m) {
    Refusal r{m, key};
    switch (key) {
    case key_dos_version: return read_dos_version(r, value, ws);
    case key_pc_clock: return read_clock(r, value, true, ws.pc_clock);
    case key_shell: return read_choice(r, value, "loaded", "absent", ws.shell_loaded);
    case key_connection_id: return read_unsigned(r, value, ws.connection_id);
    case key_access_result: return read_unsigned(r, value, ws.access_result);
    case key_object_id: return read_unsigned(r, value, ws.object_id);
    case key_access_level: return read_unsigned(r, value, ws.access_level);
    case key_server_info_result: return read_unsigned(r, value, ws.server_info_result);
    case key_server_name: {
        uint32_t n = span_length(value);
        // 47 bytes is the most that leaves room for the zero byte. An empty name passes.
        if (n >= netsim_name_size) return refuse(r, NAME_TOO_LONG);
        for (uint32_t i = 0; i < n; ++i)
            if (!is_printable(static_cast<uint8_t>(value.p[i])))
                return refuse(r, "holds a control byte: printable bytes only (20h-7Eh, A0h-FFh)");
        for (uint32_t i = 0; i < n; ++i) ws.server_name[i] = value.p[i];
        ws.server_name[n] = 0;
        return true;
    }
    case key_version: return read_unsigned(r, value, ws.version);
    case key_subversion: return read_unsigned(r, value, ws.subversion);
    case key_max_connections: return read_unsigned(r, value, ws.max_connections);
    case key_connections_in_use: return read_unsigned(r, value, ws.connections_in_use);
    case key_console_operator: return read_choice(r, value, "yes", "no", ws.console_operator);
    case key_set_result:
        // With auto, set_result keeps its default and is not meant to be read.
        ws.set_result_auto = same(value.p, span_length(value), "auto");
        if (ws.set_result_auto) return true;
        return read_unsigned(r, value, ws.set_result);
    case key_server_clock:
        // The three server clock keys also choose the kind of clock. They share clock_kind, which
        // is why netsim_parse admits only one of them; otherwise the last in the file would win.
        ws.clock_kind = server_clock_frozen;
        return read_clock(r, value, false, ws.server_clock);
    case key_server_offset:
        ws.clock_kind = server_clock_running;
        return read_offset(r, value, ws.server_offset);
    case key_server_clock_bytes:
        ws.clock_kind = server_clock_raw;
        return read_clock_bytes(r, value, ws);
    case key_sets: return read_unsigned(r, value, ws.sets);
    case key_last_set: return read_last_set(r, value, ws);
    case key_requests: return read_requests(r, value, ws);
    case netsim_key_count: break;
    }
    return false;
}

// Makes a Workstation that held an earlier file ready for the next. The arrays for the last set,
// the requests and the text keep their old bytes, since only their lengths say what counts.
void set_defaults(Workstation& ws) {
    ws.dos_major = 5;
    ws.dos_minor = 0;
    ws.pc_clock = PcClock{};
    ws.shell_loaded = false;
    ws.connection_id = 1;
    ws.access_result = 0;
    ws.object_id = 1;
    ws.access_level = 0x11;
    ws.server_info_result = 0;
    ws.server_name[0] = 'F';
    ws.server_name[1] = 'S';
    ws.server_name[2] = '1';
    ws.server_name[3] = 0;
    ws.version = 3;
    ws.subversion = 12;
    ws.max_connections = 250;
    ws.connections_in_use = 12;
    ws.console_operator = true;
    ws.set_result_auto = true;
    ws.set_result = 0;
    ws.clock_kind = server_clock_running;
    ws.server_clock = PcClock{};
    ws.server_offset = 0;
    for (uint8_t& b : ws.server_clock_bytes) b = 0;
    ws.sets = 0;
    ws.last_set_length = 0;
    ws.request_count = 0;
    ws.requests_overflowed = false;
    // The bits in given, not a line_start of 0, tell whether a key is in the file.
    ws.given = 0;
    ws.changed = 0;
    for (uint32_t& start : ws.line_start) start = 0;
}

bool is_server_clock_key(uint8_t key) {
    return key == key_server_clock || key == key_server_offset || key == key_server_clock_bytes;
}

// The number of the line that starts at at, for the message about a key
// given before.
uint32_t line_number(const char* text, uint32_t text_length, uint32_t at) {
    uint32_t number = 1;
    // Starts where the parser starts, after a byte-order mark, and counts every line, so the
    // number agrees with the one reported in error.line.
    for (uint32_t start = first_line_start(text, text_length); start < at; start = line_at(text, text_length, start).next) ++number;
    return number;
}

}  // namespace

bool netsim_parse(const char* text, uint32_t length, Workstation& ws, NetsimError& error) {
    error.line = 0;
    error.what[0] = 0;
    Message m{error.what, 0};
    set_defaults(ws);
    // Set here and not in set_defaults, before the length check, so that a file refused as too
    // long leaves an empty text.
    ws.text_length = ws.file_length = 0;
    // Must come before the copy below, as ws.text holds exactly this many bytes.
    if (length > netsim_text_size) {
        put(m, "the file is longer than ");
        put_number(m, netsim_text_size);
        put(m, " bytes");
        return false;
    }
    // Parsing runs on the copy, so the offsets stored in line_start are offsets into ws.text,
    // where netsim_format looks for them.
    char* kept = ws.text;
    for (uint32_t i = 0; i < length; ++i) kept[i] = text[i];
    // All bytes are kept, but text_length stops at the first end-of-file mark, so keys after it
    // are not read.
    ws.file_length = length;
    while (ws.text_length < length && static_cast<uint8_t>(kept[ws.text_length]) != end_of_file_mark) ++ws.text_length;

    uint8_t clock_key = netsim_key_count;  // the server clock key given so far
    uint32_t number = 0;
    for (uint32_t start = first_line_start(kept, ws.text_length); start < ws.text_length;) {
        Line line = line_at(kept, ws.text_length, start);
        start = line.next;
        ++number;
        Span whole = trimmed(Span{kept + line.start, kept + line.start + line.length});
        // Skipped lines have been counted already. A # opens a comment only as the first character
        // that is not blank; further on it belongs to the value.
        if (whole.p == whole.end || *whole.p == '#') continue;
        // Set before the checks, so that each return of false below reports this line.
        error.line = number;
        // The first equals sign divides the line and later ones belong to the value: "server_name
        // = A=B" names the server A=B.
        const char* equals = whole.p;
        while (equals < whole.end && *equals != '=') ++equals;
        if (equals == whole.end) {
            put(m, "expected key = value");
            return false;
        }
        Span name = trimmed(Span{whole.p, equals});
        Span value = trimmed(Span{equals + 1, whole.end});
        uint8_t key = 0;
        while (key < netsim_key_count && !same(name.p, span_length(name), key_names[key])) ++key;
        if (key == netsim_key_count) {
            put(m, "unknown key '");
            // Forty printable bytes leave room for the closing quote. Escaped bytes take four
            // places each, and put cuts what goes past the end.
            put_shown(m, name.p, span_length(name) > 40 ? 40 : span_length(name));
            put(m, "'");
            return false;
        }
        // Tested before the value is read, so a second line is refused even when it repeats the
        // same value.
        if (given(ws, static_cast<NetsimKey>(key))) {
            put(m, "'");
            put(m, key_names[key]);
            put(m, "' given twice, first on line ");
            put_number(m, line_number(kept, ws.text_length, ws.line_start[key]));
            return false;
        }
        // The same clock key twice has been caught above, so this is about two different ones.
        // clock_key remembers the earlier one, whose line the message gives.
        if (is_server_clock_key(key) && clock_key != netsim_key_count) {
            put(m, "at most one of server_clock, server_offset and server_clock_bytes, first on line ");
            put_number(m, line_number(kept, ws.text_length, ws.line_start[clock_key]));
            return false;
        }
        if (!read_value(ws, static_cast<NetsimKey>(key), value, m)) return false;
        if (is_server_clock_key(key)) clock_key = key;
        // Recorded only once the value is accepted. The two messages that name an earlier line
        // rely on line_start being set for every key marked as given.
        ws.given |= bit(static_cast<NetsimKey>(key));
        ws.line_start[key] = line.start;
    }
    // It still holds the number of the last key's line, and 0 means that no line is at fault.
    error.line = 0;
    return true;
}
