// The simulated workstation: reading its file, answering the requests it
// stands in for, and writing the file back with what the requests changed.
#include "netsim.h"

namespace {

// ---------------------------------------------------------------- keys

const char* const key_names[netsim_key_count] = {
    "dos_version",
    "pc_clock",
    "shell",
    "connection_id",
    "access_result",
    "object_id",
    "access_level",
    "server_info_result",
    "server_name",
    "version",
    "subversion",
    "max_connections",
    "connections_in_use",
    "console_operator",
    "set_result",
    "server_clock",
    "server_offset",
    "server_clock_bytes",
    "sets",
    "last_set",
    "requests",
};

// A request code is an index into this table: read_requests turns a word into its position, and
// write_value turns the stored code back into the word. The order therefore has to agree with the
// ShellRequestCode values that note_request stores.
const char* const request_names[] = {"E3:46", "E3:11", "E3:C8", "E3:CA", "E7", "F0:01"};
constexpr uint8_t request_name_count = sizeof request_names / sizeof request_names[0];

// These four are compared with the byte at offset 2 of the request packet at DS:SI, which selects
// the service within function E3h.
constexpr uint8_t access_level_subfunction = 0x46;
constexpr uint8_t server_info_subfunction = 0x11;
constexpr uint8_t console_rights_subfunction = 0xC8;
constexpr uint8_t set_clock_subfunction = 0xCA;
constexpr uint8_t no_console_rights = 0xC6;  // what the server answers a user without them

// The given and changed masks hold one bit for each key in 32 bits, so the key list can't grow
// past 32 entries without widening them.
uint32_t bit(NetsimKey key) { return static_cast<uint32_t>(1) << key; }
// True when a line of the file holds the key. A value from set_defaults doesn't count, which lets
// netsim_answer tell a clock or version the file sets from a mere default.
bool given(const Workstation& ws, NetsimKey key) { return (ws.given & bit(key)) != 0; }

// ---------------------------------------------------------------- text

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

uint16_t length_of(const char* s) {
    uint16_t n = 0;
    while (s[n]) ++n;
    return n;
}

// Compares a counted piece of text with a NUL-terminated word, case included. The last test
// rejects a mere prefix: "set" against "sets" passes the loop but finds 's' where the end should
// be.
bool same(const char* a, uint16_t a_length, const char* b) {
    uint16_t i = 0;
    for (; i < a_length; ++i)
        if (b[i] == 0 || b[i] != a[i]) return false;  // a NUL in the file's text is not b's end
    return b[i] == 0;
}

// A piece of the file: [p, end).
struct Span {
    // A span borrows its characters, normally from ws.text, and has no NUL at its end, so whatever
    // reads it needs the length or the end pointer.
    const char* p;
    const char* end;
};

uint16_t span_length(const Span& s) { return static_cast<uint16_t>(s.end - s.p); }

// A span of nothing but blanks comes back empty, with p equal to end. That is how netsim_parse
// recognises a blank line and how a key with no value arrives at its reader.
Span trimmed(Span s) {
    while (s.p < s.end && is_blank(*s.p)) ++s.p;
    while (s.end > s.p && is_blank(s.end[-1])) --s.end;
    return s;
}

void skip_blanks(Span& s) {
    while (s.p < s.end && is_blank(*s.p)) ++s.p;
}

// The next blank-separated word of s, taken off it.
Span next_word(Span& s) {
    // When only blanks are left the returned word is empty. The list readers use that as their end
    // mark, since a real word has at least one character.
    skip_blanks(s);
    Span word{s.p, s.p};
    while (word.end < s.end && !is_blank(*word.end)) ++word.end;
    s.p = word.end;
    return word;
}

// On a mismatch the span stays where it was, so a caller can try an optional character, as
// read_offset does with the minus sign.
bool take_char(Span& s, char c) {
    if (s.p == s.end || *s.p != c) return false;
    ++s.p;
    return true;
}

// Exactly count decimal digits.
bool take_digits(Span& s, uint8_t count, uint16_t& value) {
    // A failure can leave s part of the way through the digits, so the caller has to give up on
    // the whole value. Four digits is the most used here, and 9999 fits 16 bits; a count of five
    // could overflow.
    value = 0;
    for (uint8_t i = 0; i < count; ++i) {
        if (s.p == s.end || !is_digit(*s.p)) return false;
        value = static_cast<uint16_t>(value * 10 + (*s.p++ - '0'));
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum NumberVerdict : uint8_t { number_ok, number_malformed, number_too_large };

// Decimal, or hexadecimal after 0x; the whole span.
NumberVerdict read_number(Span s, uint32_t& value) {
    // Scanning goes on after an overflow, so a bad character later in the text still makes the
    // verdict malformed rather than too large. A lone "0x" is too short for the hexadecimal branch
    // and fails in the decimal one at the 'x'.
    value = 0;
    if (s.p == s.end) return number_malformed;
    if (span_length(s) > 2 && s.p[0] == '0' && s.p[1] == 'x') {
        s.p += 2;
        bool large = false;
        for (; s.p < s.end; ++s.p) {
            int d = hex_digit(*s.p);
            if (d < 0) return number_malformed;
            // A value above 0x0FFFFFFF already uses its top four bits, which the next shift would
            // push out. Testing the value instead of counting digits lets any number of leading
            // zeros through.
            if (value > 0x0FFFFFFFu) large = true;
            value = (value << 4) | static_cast<uint32_t>(d);
        }
        return large ? number_too_large : number_ok;
    }
    bool large = false;
    for (; s.p < s.end; ++s.p) {
        if (!is_digit(*s.p)) return number_malformed;
        uint32_t d = static_cast<uint32_t>(*s.p - '0');
        // Tested before multiplying, because the product would wrap. For 4294967295 the last step
        // compares 429496729 with (4294967295 - 5) / 10, which is equal and passes; with a final 6
        // the bound drops to 429496728 and the number is too large.
        if (value > (0xFFFFFFFFu - d) / 10) large = true;
        value = value * 10 + d;
    }
    return large ? number_too_large : number_ok;
}

// ---------------------------------------------------------------- dates

// Days and seconds count from 1 January 1980, the first day DOS knows; a
// 32-bit count of seconds reaches into 2116, past every year the file allows.
constexpr uint16_t first_year = 1980;
constexpr uint8_t first_weekday = 2;  // 1 January 1980 was a Tuesday
constexpr uint32_t seconds_per_day = 86400;

// The century rule matters within the range covered: 2000 is a leap year but 2100 is not, and
// clock_at can reach years past 2100.
bool is_leap(uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table directly. valid_date checks that first and
// relies on && to skip this call otherwise.
uint8_t days_in_month(uint16_t year, uint8_t month) {
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

bool valid_date(uint16_t year, uint16_t month, uint16_t day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, static_cast<uint8_t>(month));
}

// Counts from zero: 1 January 1980 gives 0, and 1 March 1980 gives 31 + 29 + 1 - 1 = 60. Years
// before 1980 add nothing and would give a wrong count, so callers keep to 1980 and later.
uint32_t day_number(uint16_t year, uint8_t month, uint8_t day) {
    uint32_t days = 0;
    for (uint16_t y = first_year; y < year; ++y) days += is_leap(y) ? 366 : 365;
    for (uint8_t m = 1; m < month; ++m) days += days_in_month(year, m);
    return days + day - 1;
}

// Sunday is 0. Day 0 gives 2, a Tuesday, and 6 January 1980 is day 5, so (5 + 2) % 7 = 0.
uint8_t weekday_of(uint16_t year, uint8_t month, uint8_t day) {
    return static_cast<uint8_t>((day_number(year, month, day) + first_weekday) % 7);
}

// Hundredths are dropped. The inverse is clock_at, and the two together let the running server
// clock be kept as a plain difference in seconds.
uint32_t seconds_of(const PcClock& c) {
    return day_number(c.year, c.month, c.day) * seconds_per_day +
           static_cast<uint32_t>(c.hour) * 3600 + static_cast<uint32_t>(c.minute) * 60 + c.second;
}

// Takes whole years and then whole months off the day count. For 31622400 seconds, 366 days, the
// leap year 1980 uses up all of them, leaving 1 January 1981, and the weekday is (366 + 2) % 7 =
// 4, a Thursday. Hundredths stay zero.
PcClock clock_at(uint32_t seconds) {
    PcClock c{};
    uint32_t days = seconds / seconds_per_day;
    uint32_t rest = seconds % seconds_per_day;
    c.weekday = static_cast<uint8_t>((days + first_weekday) % 7);
    c.year = first_year;
    for (;;) {
        uint16_t length = is_leap(c.year) ? 366 : 365;
        if (days < length) break;
        days -= length;
        ++c.year;
    }
    c.month = 1;
    while (days >= days_in_month(c.year, c.month)) days -= days_in_month(c.year, c.month++);
    c.day = static_cast<uint8_t>(days + 1);
    c.hour = static_cast<uint8_t>(rest / 3600);
    c.minute = static_cast<uint8_t>(rest / 60 % 60);
    c.second = static_cast<uint8_t>(rest % 60);
    return c;
}

// ---------------------------------------------------------------- messages

struct Message {
    char* text;
    uint8_t length;
};
constexpr uint8_t message_capacity = sizeof(NetsimError{}.what) - 1;

// Text that doesn't fit is cut off without a report. The terminator is rewritten after each piece,
// so the message is a proper string between calls, and the capacity keeps one byte back for it.
void put(Message& m, const char* s, uint16_t n) {
    for (uint16_t i = 0; i < n && m.length < message_capacity; ++i) m.text[m.length++] = s[i];
    m.text[m.length] = 0;
}
void put(Message& m, const char* s) { put(m, s, length_of(s)); }

// The remainders come out lowest digit first and are then emitted backwards. The loop runs at
// least once so that zero prints as "0", and ten digits are enough for 4294967295.
void put_number(Message& m, uint32_t value) {
    char digits[10];
    uint8_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n) put(m, &digits[--n], 1);
}

// ---------------------------------------------------------------- values

// Why a value is refused; filled by the readers below.
struct Refusal {
    Message& m;
    NetsimKey key;
};

// Starts the message with the quoted key and returns false, so a reader can refuse in a single
// return statement. Readers that need a limit or a word in the message append it with put
// afterwards.
bool refuse(Refusal& r, const char* why) {
    put(r.m, "'");
    put(r.m, key_names[r.key]);
    put(r.m, "' ");
    put(r.m, why);
    return false;
}

// Here out receives the number even when it is then refused. read_byte and read_word go through a
// local variable, so their targets change only on success. With a highest of 0xFFFFFFFF, only the
// overflow verdict can put a number out of range.
bool read_ranged(Refusal& r, Span value, uint32_t highest, uint32_t& out) {
    NumberVerdict verdict = read_number(value, out);
    if (verdict == number_malformed) return refuse(r, "needs a number, decimal or 0x hexadecimal");
    if (verdict == number_too_large || out > highest) {
        refuse(r, "is out of range 0-");
        put_number(r.m, highest);
        return false;
    }
    return true;
}

bool read_byte(Refusal& r, Span value, uint8_t& out) {
    uint32_t v;
    if (!read_ranged(r, value, 0xFF, v)) return false;
    out = static_cast<uint8_t>(v);
    return true;
}

bool read_word(Refusal& r, Span value, uint16_t& out) {
    uint32_t v;
    if (!read_ranged(r, value, 0xFFFF, v)) return false;
    out = static_cast<uint16_t>(v);
    return true;
}

bool read_choice(Refusal& r, Span value, const char* yes, const char* no, bool& out) {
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

// Splits at the first dot. The parts are plain numbers, not a decimal fraction: "6.20" gives minor
// 20, while "6.2" gives minor 2.
bool read_dos_version(Refusal& r, Span value, Workstation& ws) {
    Span major{value.p, value.p};
    while (major.end < value.end && *major.end != '.') ++major.end;
    Span minor{major.end, value.end};
    bool digits = major.p < major.end && take_char(minor, '.') && minor.p < minor.end;
    // Both parts are checked digit by digit before read_number sees them, because that function
    // would also accept a 0x form. A second dot fails here too, as part of the minor number.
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
bool read_clock(Refusal& r, Span value, bool hundredths, uint16_t last_year, PcClock& out) {
    // The fields are read into 16-bit locals and checked for layout, year, calendar and time of
    // day in that order. Nothing reaches out until all of these pass, so a refused clock leaves it
    // untouched.
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, cents = 0;
    Span s = value;
    bool shape = take_digits(s, 4, year) && take_char(s, '-') && take_digits(s, 2, month) &&
                 take_char(s, '-') && take_digits(s, 2, day) && s.p < s.end && is_blank(*s.p);
    // The layout test above demands one blank after the date; this accepts further ones. Blanks at
    // the very end were already trimmed by netsim_parse.
    skip_blanks(s);
    shape = shape && take_digits(s, 2, hour) && take_char(s, ':') && take_digits(s, 2, minute) &&
            take_char(s, ':') && take_digits(s, 2, second);
    if (hundredths) shape = shape && take_char(s, '.') && take_digits(s, 2, cents);
    if (!shape || s.p != s.end)
        return refuse(r, hundredths ? "needs YYYY-MM-DD HH:MM:SS.hh" : "needs YYYY-MM-DD HH:MM:SS");
    if (year < first_year || year > last_year) {
        refuse(r, "needs a year from 1980 to ");
        put_number(r.m, last_year);
        return false;
    }
    if (!valid_date(year, month, day)) return refuse(r, "is not a date of the calendar");
    if (hour > 23 || minute > 59 || second > 59) return refuse(r, "is not a time of day");
    out.year = year;
    out.month = static_cast<uint8_t>(month);
    out.day = static_cast<uint8_t>(day);
    // The weekday is worked out from the date instead of being read, so the file can't give one
    // that contradicts it.
    out.weekday = weekday_of(year, out.month, out.day);
    out.hour = static_cast<uint8_t>(hour);
    out.minute = static_cast<uint8_t>(minute);
    out.second = static_cast<uint8_t>(second);
    out.hundredths = static_cast<uint8_t>(cents);
    return true;
}

bool read_offset(Refusal& r, Span value, int32_t& out) {
    bool negative = take_char(value, '-');
    uint32_t magnitude;
    NumberVerdict verdict = read_number(value, magnitude);
    if (verdict == number_malformed) return refuse(r, "needs whole seconds, such as -2 or 3600");
    // The negative side reaches one further, as two's complement does. The unsigned subtraction
    // below then covers that extreme as well: for "-2" it gives 0xFFFFFFFE, which is -2 as a
    // signed number.
    uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    if (verdict == number_too_large || magnitude > limit)
        return refuse(r, "is out of range -2147483648 to 2147483647");
    out = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}

// The seven numbers are only checked as bytes, not as a date, so the file can make the server
// return an impossible clock. They are stored one at a time, and a refusal part of the way leaves
// the earlier ones in place.
bool read_clock_bytes(Refusal& r, Span value, Workstation& ws) {
    for (uint8_t i = 0; i < 7; ++i) {
        Span word = next_word(value);
        if (word.p == word.end) return refuse(r, "needs seven numbers 0-255");
        if (!read_byte(r, word, ws.server_clock_bytes[i])) return false;
    }
    skip_blanks(value);
    if (value.p != value.end) return refuse(r, "needs seven numbers 0-255");
    return true;
}

bool read_last_set(Refusal& r, Span value, Workstation& ws) {
    // An empty value is accepted and means no bytes, which is also what write_value produces for
    // an empty packet.
    ws.last_set_length = 0;
    for (Span word = next_word(value); word.p != word.end; word = next_word(value)) {
        int high = hex_digit(word.p[0]);
        // The length is tested before the second character is read, since a one-character word may
        // end where the text does.
        int low = span_length(word) == 2 ? hex_digit(word.p[1]) : -1;
        if (high < 0 || low < 0) return refuse(r, "needs bytes of two hexadecimal digits each");
        if (ws.last_set_length == netsim_last_set_size) return refuse(r, "holds more than 32 bytes");
        ws.last_set[ws.last_set_length++] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

bool read_requests(Refusal& r, Span value, Workstation& ws) {
    // An empty value is a valid, empty list. Names must match the table exactly, capitals
    // included, and repeats are kept because the list is a log in order of arrival.
    ws.request_count = 0;
    for (Span word = next_word(value); word.p != word.end; word = next_word(value)) {
        uint8_t code = 0;
        while (code < request_name_count && !same(word.p, span_length(word), request_names[code])) ++code;
        if (code == request_name_count) {
            refuse(r, "lists an unknown request: ");
            put(r.m, word.p, span_length(word));
            return false;
        }
        // The text is never longer than the list can hold.
        ws.requests[ws.request_count++] = code;
    }
    return true;
}

bool read_value(Workstation& ws, NetsimKey key, Span value, Message& m) {
    Refusal r{m, key};
    switch (key) {
    case key_dos_version: return read_dos_version(r, value, ws);
    case key_pc_clock: return read_clock(r, value, true, 2099, ws.pc_clock);
    case key_shell: return read_choice(r, value, "loaded", "absent", ws.shell_loaded);
    case key_connection_id: return read_byte(r, value, ws.connection_id);
    case key_access_result: return read_byte(r, value, ws.access_result);
    case key_object_id: return read_ranged(r, value, 0xFFFFFFFFu, ws.object_id);
    case key_access_level: return read_byte(r, value, ws.access_level);
    case key_server_info_result: return read_byte(r, value, ws.server_info_result);
    case key_server_name: {
        uint16_t n = span_length(value);
        // An empty name is allowed. The limit leaves one byte of the array for the terminator
        // written below.
        if (n >= netsim_name_size) return refuse(r, "is longer than 47 bytes");
        for (uint16_t i = 0; i < n; ++i) ws.server_name[i] = value.p[i];
        ws.server_name[n] = 0;
        return true;
    }
    case key_version: return read_byte(r, value, ws.version);
    case key_subversion: return read_byte(r, value, ws.subversion);
    case key_max_connections: return read_word(r, value, ws.max_connections);
    case key_connections_in_use: return read_word(r, value, ws.connections_in_use);
    case key_console_operator: return read_choice(r, value, "yes", "no", ws.console_operator);
    case key_set_result:
        // With "auto" the verdict follows console_operator, as set_verdict shows. Any other text
        // has to be a byte, which then answers each set whatever the user's rights.
        ws.set_result_auto = same(value.p, span_length(value), "auto");
        if (ws.set_result_auto) return true;
        return read_byte(r, value, ws.set_result);
    case key_server_clock:
        // Which of the three clock keys appears decides how the server clock behaves. netsim_parse
        // allows only one of them in a file, so a later line can't change the kind again.
        ws.clock_kind = server_clock_frozen;
        // 2079 is the last year that survives two digits: answer_server_clock sends the year
        // modulo 100, and take_clock reads 80-99 as 1980-1999 and 0-79 as 2000-2079.
        return read_clock(r, value, false, 2079, ws.server_clock);
    case key_server_offset:
        ws.clock_kind = server_clock_running;
        return read_offset(r, value, ws.server_offset);
    case key_server_clock_bytes:
        ws.clock_kind = server_clock_raw;
        return read_clock_bytes(r, value, ws);
    case key_sets: return read_ranged(r, value, 0xFFFFFFFFu, ws.sets);
    case key_last_set: return read_last_set(r, value, ws);
    case key_requests: return read_requests(r, value, ws);
    case netsim_key_count: break;
    }
    return false;
}

// Runs before any line is read, so a key missing from the file keeps these values. The given mask
// stays clear for them, and netsim_format writes such a key only once a request has changed it.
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
    ws.given = 0;
    ws.changed = 0;
    // Zero is also a real position, that of the first line, so these entries mean something only
    // for keys whose given bit is set.
    for (uint8_t k = 0; k < netsim_key_count; ++k) ws.line_start[k] = ws.line_length[k] = 0;
}

bool is_server_clock_key(uint8_t key) {
    return key == key_server_clock || key == key_server_offset || key == key_server_clock_bytes;
}

// One line of the kept text, without its line end.
struct Line {
    uint16_t start, length;
    uint16_t next;  // where the following line starts
};

// Splits at LF and leaves one CR before it out of the length: for "a=1\r\n" at 0, length is 3 and
// next is 5. On a last line without LF, next equals text_length, which ends the callers' loops.
// The start must lie before text_length or next would not advance.
Line line_at(const Workstation& ws, uint16_t start) {
    Line line{start, 0, start};
    uint16_t end = start;
    while (end < ws.text_length && ws.text[end] != '\n') ++end;
    line.next = end < ws.text_length ? static_cast<uint16_t>(end + 1) : end;
    if (end > start && ws.text[end - 1] == '\r') --end;
    line.length = static_cast<uint16_t>(end - start);
    return line;
}

}  // namespace

// Keeps a full copy of the text in ws, because netsim_format later rebuilds the file from it. It
// stops at the first bad line and puts that line's number in error.line, or 0 for a file that is
// too long. After a failure ws holds a mixture of defaults and the values read so far.
bool netsim_parse(const char* text, uint16_t length, Workstation& ws, NetsimError& error) {
    error.line = 0;
    error.what[0] = 0;
    Message m{error.what, 0};
    set_defaults(ws);
    ws.text_length = 0;
    if (length > netsim_text_size) {
        put(m, "the file is longer than ");
        put_number(m, netsim_text_size);
        put(m, " bytes");
        return false;
    }
    for (uint16_t i = 0; i < length; ++i) ws.text[i] = text[i];
    ws.text_length = length;

    // Line numbers start at 1, so zero can stand for a key not seen yet.
    uint16_t first_line[netsim_key_count] = {};
    uint16_t clock_line = 0;  // line of the server clock key given so far
    uint16_t number = 0;
    for (uint16_t start = 0; start < ws.text_length;) {
        Line line = line_at(ws, start);
        start = line.next;
        ++number;
        Span whole = trimmed(Span{ws.text + line.start, ws.text + line.start + line.length});
        // A '#' begins a comment only as the first character that isn't blank. Further along a
        // line it belongs to the value.
        if (whole.p == whole.end || *whole.p == '#') continue;
        error.line = number;
        // The first '=' divides the line, so the value may contain more of them.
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
            put(m, name.p, span_length(name) > 40 ? 40 : span_length(name));
            put(m, "'");
            return false;
        }
        if (first_line[key]) {
            put(m, "'");
            put(m, key_names[key]);
            put(m, "' given twice, first on line ");
            put_number(m, first_line[key]);
            return false;
        }
        // The three clock keys are different names for one setting, so the check for repeated keys
        // above would not catch two of them together.
        if (is_server_clock_key(key) && clock_line) {
            put(m, "at most one of server_clock, server_offset and server_clock_bytes, first on line ");
            put_number(m, clock_line);
            return false;
        }
        if (!read_value(ws, static_cast<NetsimKey>(key), value, m)) return false;
        first_line[key] = number;
        if (is_server_clock_key(key)) clock_line = number;
        ws.given |= bit(static_cast<NetsimKey>(key));
        // Remembers where the value came from, so that netsim_format can replace just this line
        // and copy the rest as it was.
        ws.line_start[key] = line.start;
        ws.line_length[key] = line.length;
    }
    error.line = 0;
    return true;
}

// ---------------------------------------------------------------- answers

namespace {

// The low byte comes first in memory. The offset wraps within its segment, so a word at offset
// FFFFh takes its high byte from offset 0.
uint16_t peek_word(const NetsimHost& host, uint16_t segment, uint16_t offset) {
    return make_word(host.peek(segment, static_cast<uint16_t>(offset + 1)), host.peek(segment, offset));
}

// AH keeps what out already held; only the low half carries the result.
void set_al(DosReply& out, uint8_t al) { out.ax = make_word(high_byte(out.ax), al); }

// Once the list is full, further requests are not stored and the flag stays set until the next
// parse. From then on netsim_format returns 0 instead of writing an incomplete log.
void note_request(Workstation& ws, ShellRequestCode code) {
    if (ws.request_count < netsim_request_capacity) ws.requests[ws.request_count++] = code;
    else ws.requests_overflowed = true;
    ws.changed |= bit(key_requests);
}

// A pc_clock line in the file stops the workstation's clock at that moment; otherwise the host is
// asked. With a fixed clock, a running server clock stands still too.
PcClock pc_now(const Workstation& ws, const NetsimHost& host) {
    if (given(ws, key_pc_clock)) return ws.pc_clock;
    PcClock now{};
    host.pc_clock(now);
    return now;
}

// The bytes after the reply buffer's length word at ES:DI, no more of them
// than the caller said it can take.
void fill_reply(const NetsimHost& host, const DosRequest& in, const uint8_t* bytes, uint16_t count) {
    // The length word is read as the room available and isn't changed. A short buffer gets the
    // leading bytes of the reply and no sign that the rest was cut off.
    uint16_t room = peek_word(host, in.es, in.di);
    for (uint16_t i = 0; i < count && i < room; ++i)
        host.poke(in.es, static_cast<uint16_t>(in.di + 2 + i), bytes[i]);
}

void answer_access_level(const Workstation& ws, const NetsimHost& host, const DosRequest& in,
                         DosReply& out) {
    set_al(out, ws.access_result);
    // A result other than zero reports failure in AL alone, and the caller's reply buffer isn't
    // touched.
    if (ws.access_result != 0) return;
    // The object ID goes out high byte first, unlike the buffer's own length word: an ID of 1 is
    // sent as 00 00 00 01.
    uint32_t id = ws.object_id;
    const uint8_t reply[5] = {ws.access_level, static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                              static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    fill_reply(host, in, reply, sizeof reply);
}

void answer_server_info(const Workstation& ws, const NetsimHost& host, const DosRequest& in,
                        DosReply& out) {
    set_al(out, ws.server_info_result);
    if (ws.server_info_result != 0) return;
    uint8_t reply[netsim_name_size + 6];  // name, version, subversion, the two counts
    // From the first NUL on, the name field is filled with zeros. Bytes behind the terminator in
    // server_name may never have been set, since the defaults and the parser write no further than
    // it.
    bool ended = false;
    for (uint8_t i = 0; i < netsim_name_size; ++i) {
        ended = ended || ws.server_name[i] == 0;
        reply[i] = ended ? 0 : static_cast<uint8_t>(ws.server_name[i]);
    }
    uint8_t* p = reply + netsim_name_size;
    *p++ = ws.version;
    *p++ = ws.subversion;
    *p++ = high_byte(ws.max_connections);
    *p++ = low_byte(ws.max_connections);
    *p++ = high_byte(ws.connections_in_use);
    *p++ = low_byte(ws.connections_in_use);
    fill_reply(host, in, reply, sizeof reply);
}

uint8_t set_verdict(const Workstation& ws) {
    if (!ws.set_result_auto) return ws.set_result;
    return ws.console_operator ? 0 : no_console_rights;
}

// The server takes the date and time of an accepted set (bytes 3-8 of the
// packet at DS:SI). Values that make no date leave its clock as it was.
void take_clock(Workstation& ws, const NetsimHost& host, const DosRequest& in) {
    // Called only for an accepted set. All checks come before the first change to ws, so a bad
    // date or time leaves the clock and the changed mask alone.
    uint8_t sent[6];
    for (uint8_t i = 0; i < 6; ++i) sent[i] = host.peek(in.ds, static_cast<uint16_t>(in.si + 3 + i));
    if (sent[0] > 99) return;
    PcClock c{};
    c.year = static_cast<uint16_t>(sent[0] >= 80 ? 1900 + sent[0] : 2000 + sent[0]);
    if (!valid_date(c.year, sent[1], sent[2]) || sent[3] > 23 || sent[4] > 59 || sent[5] > 59) return;
    c.month = sent[1];
    c.day = sent[2];
    c.weekday = weekday_of(c.year, c.month, c.day);
    c.hour = sent[3];
    c.minute = sent[4];
    c.second = sent[5];

    // A running clock goes on running, and only its distance from the PC clock is stored. With the
    // PC at 12:00:00 and a set to 12:05:00 on the same day, the offset becomes 300.
    if (ws.clock_kind == server_clock_running) {
        // Wraps like the clock itself: right for every moment up to 2116.
        ws.server_offset = static_cast<int32_t>(seconds_of(c) - seconds_of(pc_now(ws, host)));
        ws.changed |= bit(key_server_offset);
        return;
    }
    if (ws.clock_kind == server_clock_raw && given(ws, key_server_clock_bytes)) {
        // The raw bytes' line now holds the clock.
        ws.given = (ws.given & ~bit(key_server_clock_bytes)) | bit(key_server_clock);
        // The clock takes over the old line's position, and the old key's given bit had to go with
        // it: netsim_format looks for the key that owns a line and must find this one there.
        ws.line_start[key_server_clock] = ws.line_start[key_server_clock_bytes];
        ws.line_length[key_server_clock] = ws.line_length[key_server_clock_bytes];
    }
    // A raw clock becomes a frozen one here as well, and it shows the time just set until another
    // set is accepted.
    ws.clock_kind = server_clock_frozen;
    ws.server_clock = c;
    ws.changed |= bit(key_server_clock);
}

// A refused set is still counted and its packet recorded; the verdict only decides whether the
// clock follows.
void answer_set_clock(Workstation& ws, const NetsimHost& host, const DosRequest& in, DosReply& out) {
    uint8_t verdict = set_verdict(ws);
    set_al(out, verdict);
    ++ws.sets;
    // The packet's length word doesn't count itself, hence the 2: a length of 7 records 9 bytes.
    // The sum is made in 32 bits because 0xFFFF + 2 would wrap in 16 and record a single byte.
    uint32_t count = 2 + static_cast<uint32_t>(peek_word(host, in.ds, in.si));
    if (count > netsim_last_set_size) count = netsim_last_set_size;
    for (uint8_t i = 0; i < count; ++i) ws.last_set[i] = host.peek(in.ds, static_cast<uint16_t>(in.si + i));
    ws.last_set_length = static_cast<uint8_t>(count);
    ws.changed |= bit(key_sets) | bit(key_last_set);
    if (verdict == 0) take_clock(ws, host, in);
}

void answer_server_clock(const Workstation& ws, const NetsimHost& host, const DosRequest& in) {
    uint8_t bytes[7];
    if (ws.clock_kind == server_clock_raw) {
        for (uint8_t i = 0; i < 7; ++i) bytes[i] = ws.server_clock_bytes[i];
    } else {
        PcClock c = ws.server_clock;
        // A negative offset is added as its unsigned counterpart and the sum wraps to the right
        // moment: -2 adds 0xFFFFFFFE, which takes two seconds off.
        if (ws.clock_kind == server_clock_running)
            c = clock_at(seconds_of(pc_now(ws, host)) + static_cast<uint32_t>(ws.server_offset));
        const uint8_t fields[7] = {static_cast<uint8_t>(c.year % 100), c.month, c.day, c.hour,
                                   c.minute, c.second, c.weekday};
        for (uint8_t i = 0; i < 7; ++i) bytes[i] = fields[i];
    }
    for (uint8_t i = 0; i < 7; ++i) host.poke(in.ds, static_cast<uint16_t>(in.dx + i), bytes[i]);
}

// Each service is logged after it has been answered. An unknown one returns false with no log
// entry and with out unchanged.
bool answer_e3(Workstation& ws, const NetsimHost& host, const DosRequest& in, DosReply& out) {
    switch (host.peek(in.ds, static_cast<uint16_t>(in.si + 2))) {
    case access_level_subfunction:
        answer_access_level(ws, host, in, out);
        note_request(ws, request_access_level);
        return true;
    case server_info_subfunction:
        answer_server_info(ws, host, in, out);
        note_request(ws, request_server_info);
        return true;
    case console_rights_subfunction:
        // This reply looks only at console_operator. A fixed set_result affects the set itself,
        // not the question about rights.
        set_al(out, ws.console_operator ? 0 : no_console_rights);
        note_request(ws, request_console_rights);
        return true;
    case set_clock_subfunction:
        answer_set_clock(ws, host, in, out);
        note_request(ws, request_set_clock);
        return true;
    }
    return false;  // a service this shell does not offer
}

}  // namespace

// Returns false for a request the simulation doesn't take, such as a date request when the file
// has no pc_clock. The early returns leave the caller's changed flag as it was, so it has a
// meaning only after a true result.
bool netsim_answer(Workstation& ws, const NetsimHost& host, const DosRequest& in, DosReply& out,
                   bool& changed) {
    // The mask alone can't show a repeated change, because its bits stay set after the first one.
    // The counts of sets and requests are compared as well to notice a second identical request.
    uint32_t before = ws.changed;
    uint32_t sets = ws.sets;
    uint16_t requests = ws.request_count;
    bool answered = true;
    switch (in.ah) {
    case 0x2A:  // DOS date: CX year, DH month, DL day, AL weekday
        if (!given(ws, key_pc_clock)) return false;
        out.cx = ws.pc_clock.year;
        out.dx = make_word(ws.pc_clock.month, ws.pc_clock.day);
        set_al(out, ws.pc_clock.weekday);
        break;
    case 0x2C:  // DOS time: CH hour, CL minute, DH second, DL hundredths
        if (!given(ws, key_pc_clock)) return false;
        out.cx = make_word(ws.pc_clock.hour, ws.pc_clock.minute);
        out.dx = make_word(ws.pc_clock.second, ws.pc_clock.hundredths);
        break;
    case 0x30:  // DOS version: AL major, AH minor
        if (!given(ws, key_dos_version)) return false;
        // AL is the low half, so the major number goes second: version 6.20 gives AX = 1406h.
        out.ax = make_word(ws.dos_minor, ws.dos_major);
        break;
    case 0xE3:
        answered = ws.shell_loaded && answer_e3(ws, host, in, out);
        break;
    case 0xE7:  // the server's date and time, 7 bytes to DS:DX
        if (!ws.shell_loaded) return false;
        answer_server_clock(ws, host, in);
        note_request(ws, request_server_clock);
        break;
    case 0xF0:  // AL 01h: the preferred server's connection ID
        if (!ws.shell_loaded || in.al != 0x01) return false;
        set_al(out, ws.connection_id);
        note_request(ws, request_connection_id);
        break;
    default:
        return false;
    }
    changed = ws.changed != before || ws.sets != sets || ws.request_count != requests ||
              ws.requests_overflowed;
    return answered;
}

// ---------------------------------------------------------------- formatter

namespace {

struct Writer {
    // full is set once a character finds no room and isn't cleared, so the writing code needs no
    // checks of its own and netsim_format looks at it once at the end.
    char* out;
    uint16_t capacity;
    uint16_t length;
    bool full;
};

void write(Writer& w, const char* s, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        if (w.length == w.capacity) {
            w.full = true;
            return;
        }
        w.out[w.length++] = s[i];
    }
}
void write(Writer& w, const char* s) { write(w, s, length_of(s)); }

// least_digits pads with leading zeros, so 5 with a minimum of 2 gives "05". It must not exceed
// the ten places of the array.
void write_number(Writer& w, uint32_t value, uint8_t least_digits = 1) {
    char digits[10];
    uint8_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value || n < least_digits);
    while (n) write(w, &digits[--n], 1);
}

void write_hex(Writer& w, uint8_t value) {
    static const char digits[] = "0123456789ABCDEF";
    write(w, &digits[value >> 4], 1);
    write(w, &digits[value & 15], 1);
}

// The values that requests change; the others are kept as the file gave them.
void write_value(Writer& w, const Workstation& ws, uint8_t key) {
    // Keys not handled here would get an empty value, so a request that starts changing another
    // key needs a case here too.
    switch (key) {
    case key_server_clock: {
        const PcClock& c = ws.server_clock;
        write_number(w, c.year, 4);
        write(w, "-");
        write_number(w, c.month, 2);
        write(w, "-");
        write_number(w, c.day, 2);
        write(w, " ");
        write_number(w, c.hour, 2);
        write(w, ":");
        write_number(w, c.minute, 2);
        write(w, ":");
        write_number(w, c.second, 2);
        break;
    }
    case key_server_offset:
        if (ws.server_offset < 0) {
            write(w, "-");
            // Negated as an unsigned number, because -2147483648 has no positive counterpart in 32
            // signed bits. It is written as "-2147483648", which read_offset accepts.
            write_number(w, 0u - static_cast<uint32_t>(ws.server_offset));
        } else {
            write_number(w, static_cast<uint32_t>(ws.server_offset));
        }
        break;
    case key_sets: write_number(w, ws.sets); break;
    case key_last_set:
        for (uint8_t i = 0; i < ws.last_set_length; ++i) {
            if (i) write(w, " ");
            write_hex(w, ws.last_set[i]);
        }
        break;
    case key_requests:
        for (uint16_t i = 0; i < ws.request_count; ++i) {
            if (i) write(w, " ");
            write(w, request_names[ws.requests[i]]);
        }
        break;
    }
}

// A changed line keeps what stands before its value.
void write_changed_line(Writer& w, const Workstation& ws, uint8_t key, const Line& line) {
    // For "  sets = 4" the part "  sets = " is copied and only the number is new. Blanks after the
    // old value are lost, since the value is written up to the line's end.
    Span whole{ws.text + line.start, ws.text + line.start + line.length};
    const char* equals = whole.p;
    while (equals < whole.end && *equals != '=') ++equals;
    Span name = trimmed(Span{whole.p, equals});
    if (equals < whole.end && same(name.p, span_length(name), key_names[key])) {
        Span value{equals + 1, whole.end};
        skip_blanks(value);
        write(w, whole.p, static_cast<uint16_t>(value.p - whole.p));
        if (value.p == equals + 1 && value.p == value.end) write(w, " ");  // it was "key="
    } else {
        // Reached when the line still carries another key's name: take_clock hands the
        // server_clock_bytes line to server_clock, so name and value are both replaced.
        write(w, key_names[key]);
        write(w, " = ");
    }
    write_value(w, ws, key);
}

}  // namespace

// Returns the number of bytes written, without a terminator, or 0 when the output doesn't fit or
// the request log has overflowed. An empty file with no changes also gives 0.
uint16_t netsim_format(const Workstation& ws, char* out, uint16_t capacity) {
    if (ws.requests_overflowed) return 0;
    Writer w{out, capacity, 0, false};

    // New lines end as the file's own lines do.
    const char* ending = line_end;
    uint16_t ending_length = line_end_length;
    for (uint16_t i = 0; i < ws.text_length; ++i)
        if (ws.text[i] == '\n') {
            bool crlf = i > 0 && ws.text[i - 1] == '\r';
            ending = crlf ? "\r\n" : "\n";
            ending_length = crlf ? 2 : 1;
            break;
        }

    for (uint16_t start = 0; start < ws.text_length;) {
        Line line = line_at(ws, start);
        start = line.next;
        // netsim_key_count stands for no owner, as with comments and blank lines, which are copied
        // unchanged.
        uint8_t owner = netsim_key_count;
        for (uint8_t k = 0; k < netsim_key_count; ++k)
            if (given(ws, static_cast<NetsimKey>(k)) && ws.line_start[k] == line.start) owner = k;
        if (owner != netsim_key_count && (ws.changed & bit(static_cast<NetsimKey>(owner)))) {
            write_changed_line(w, ws, owner, line);
            uint16_t end = static_cast<uint16_t>(line.start + line.length);
            // The line's own ending is copied from the text, so a file with mixed line ends keeps
            // each one, and a last line without an ending stays without.
            write(w, ws.text + end, static_cast<uint16_t>(line.next - end));
        } else {
            write(w, ws.text + line.start, static_cast<uint16_t>(line.next - line.start));
        }
    }

    bool open_line = ws.text_length > 0 && ws.text[ws.text_length - 1] != '\n';
    // A last line that ends in a bare CR, which the reader takes as its end,
    // lacks only the LF: another CR would become part of its value.
    bool bare_cr = open_line && ws.text[ws.text_length - 1] == '\r';
    // Changed keys that have no line in the file are appended in key order, as when the first
    // request arrives and the file had no requests line.
    for (uint8_t k = 0; k < netsim_key_count; ++k) {
        NetsimKey key = static_cast<NetsimKey>(k);
        if (given(ws, key) || !(ws.changed & bit(key))) continue;
        // An unfinished last line must be closed first, or the new key would run on as part of its
        // value. Only the first appended line needs this, as each of them writes its own ending.
        if (open_line) write(w, bare_cr ? "\n" : ending, bare_cr ? 1 : ending_length);
        open_line = false;
        write(w, key_names[k]);
        write(w, " = ");
        write_value(w, ws, k);
        write(w, ending, ending_length);
    }
    return w.full ? 0 : w.length;
}
