// Reading the log line by line: the line rules, the end test, and the one
// window that holds the kept line, the line being read and the bytes read
// ahead of them.
#pragma once
#include <stdint.h>

#include "errors.h"
#include "sizes.h"
#include "text.h"

// Opens the named file under channel (open_file) and reads it from its
// first byte; no line is kept.
void open_for_input(Text name, uint8_t channel);

// The next line: it ends at a CR (an LF right after the CR goes with it) or
// at the end of the data; NUL bytes are dropped; an LF and the LF bytes and
// the one byte after it are data. Raises 62 when no data is left, 5 or 14
// when the line outgrows its limits (line_room_error). The text holds until
// the next read_line or at_end; keep_text keeps it longer.
Text read_line(uint8_t channel);

// A test of a line: true for a line the caller wants to see.
using LineTest = bool (*)(Text line);

// Passes the lines that wanted refuses, as read_line and keep_text would,
// while each is text up to a CR with more data behind it; the first line
// wanted, and a line of any other shape, is left for read_line. wanted is
// asked only of lines that begin with lead; with a lead shorter than two
// bytes no line is passed.
void pass_lines(uint8_t channel, LineTest wanted, Text lead = Text{nullptr, 0});

// True when no data byte is left in the file.
bool at_end(uint8_t channel);

// True when the data read so far holds an LF but no line has ended at a CR:
// a log whose CR LF line ends were turned into LF.
bool lines_end_in_lf_only();

// text, which must be the line just read, becomes the kept text (the line
// before the next one); the text kept before is given up. Returns it. It
// may move while later lines are read: kept_text tells where it lies.
Text keep_text(Text text);
Text kept_text();

// The one test of a line's limits: what adding count bytes to a line of
// length bytes meets when kept bytes are kept beside it. 0 when both
// limits hold; error 5 past line_max_length, 14 past the string storage,
// and 5 when both fall on the same byte, as a byte at a time would meet them.
inline uint8_t line_room_error(uint16_t kept, uint16_t length, uint16_t count) {
    uint16_t room = static_cast<uint16_t>(line_max_length - length);
    uint16_t space = static_cast<uint16_t>(string_storage_size - kept - length);
    if (count <= room && count <= space) return error_none;
    return room <= space ? error_line_too_long : error_out_of_string_space;
}
