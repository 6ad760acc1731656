// Reading a file line by line: the open, the block reads with one byte of
// look-ahead, the line rules and the end test.
#pragma once
#include <stdint.h>

#include "text.h"

// No file is open (at the start of a run, before any request).
void forget_files();

// Opens the named file, read only, under channel; raises 53, 70, 75 or 76
// by DOS's answer, or a critical error's number.
void open_for_input(Text name, uint8_t channel);

// The next line: it ends at a CR (an LF right after the CR goes with it) or
// at the end of the data; NUL bytes are dropped; an LF and the LF bytes and
// the one byte after it are data. Raises 62 when no data is left. The text
// holds until the next read_line or at_end; keep_text keeps it longer.
Text read_line(uint8_t channel);

// Takes the lines that follow as read_line, keep_text and an end test that
// finds more data would, one after another, for as long as each lies whole
// in the input block, text up to a CR with more data behind it, and does not
// begin with the first two bytes of lead. Any other line is left for
// read_line; a lead of fewer than two bytes passes none.
void pass_lines(uint8_t channel, Text lead);

// True when no data byte is left in the file.
bool at_end(uint8_t channel);

// Closes every open file (function 3Eh); failures go unnoticed.
void close_files();

// The name the last open was given, for the line that tells an error.
Text input_file_name();
