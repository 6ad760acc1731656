// The workstation file's words and lines, shared by the reader and the
// writer. The helpers are static, each file's own copy, for a smaller NETSIM.COM.
#pragma once

#include "netsim.h"

namespace netsim {

extern const char* const key_names[netsim_key_count];
// By ShellRequestCode; the reader knows as many requests as there are names.
inline constexpr const char* request_names[] = {"E3:46", "E3:11", "E3:C8", "E3:CA", "E7", "F0:01"};
constexpr uint8_t request_name_count = sizeof request_names / sizeof request_names[0];

constexpr char hex_digits[] = "0123456789ABCDEF";

// value in decimal at out, at least least_digits of them (zeros in front),
// at most 10; returns how many.
uint8_t decimal(uint32_t value, uint8_t least_digits, char* out);

// One more request on the list; past the room for them the state can no
// longer be written.
static inline void list_request(Workstation& ws, uint8_t code) {
    if (ws.request_count < netsim_request_capacity) ws.requests[ws.request_count++] = code;
    else ws.requests_overflowed = true;
}

static inline uint32_t bit(NetsimKey key) { return static_cast<uint32_t>(1) << key; }
static inline bool given(const Workstation& ws, NetsimKey key) { return (ws.given & bit(key)) != 0; }

static inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
static constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
// What a server name may hold and a message shows as it is: no control
// byte, neither C0 and DEL nor C1.
static inline bool is_printable(uint8_t c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; }

// The nth (from 0) run of decimal digits in text, as a number: a message
// that names a limit is held to the limit at compile time.
constexpr uint32_t number_in(const char* text, uint8_t nth) {
    while (*text) {
        if (!is_digit(*text)) {
            ++text;
            continue;
        }
        uint32_t value = 0;
        while (is_digit(*text)) value = value * 10 + static_cast<uint32_t>(*text++ - '0');
        if (nth-- == 0) return value;
    }
    return 0xFFFFFFFFu;
}

static inline uint16_t length_of(const char* s) {
    uint16_t n = 0;
    while (s[n]) ++n;
    return n;
}

// The a_length bytes at a are the text b, which a zero byte ends.
static inline bool same(const char* a, uint32_t a_length, const char* b) {
    uint32_t i = 0;
    for (; i < a_length; ++i)
        if (b[i] == 0 || b[i] != a[i]) return false;  // a NUL in the file's text is not b's end
    return b[i] == 0;
}

// A piece of the file: [p, end).
struct Span {
    const char* p;
    const char* end;
};

static inline uint32_t span_length(const Span& s) { return static_cast<uint32_t>(s.end - s.p); }

static inline Span trimmed(Span s) {
    while (s.p < s.end && is_blank(*s.p)) ++s.p;
    while (s.end > s.p && is_blank(s.end[-1])) --s.end;
    return s;
}

static inline void skip_blanks(Span& s) {
    while (s.p < s.end && is_blank(*s.p)) ++s.p;
}

// One line of the kept text (text_length bytes at text), without its line end.
struct Line {
    uint32_t start, length;
    uint32_t next;  // where the following line starts
};

// A UTF-8 byte-order mark, as some Windows editors begin a text with: the
// first line starts after it, and a rewrite keeps it where it was.
uint32_t first_line_start(const char* text, uint32_t text_length);

// A line ends at LF, CR LF or CR alone, as DOS editors leave them.
static inline Line line_at(const char* text, uint32_t text_length, uint32_t start) {
    uint32_t end = start;
    while (end < text_length && text[end] != '\n' && text[end] != '\r') ++end;
    uint32_t next = end;
    if (next < text_length && text[next++] == '\r' && next < text_length && text[next] == '\n') ++next;
    return Line{start, end - start, next};
}

}  // namespace netsim
