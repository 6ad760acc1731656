// Printing: the output route, the item-fit rule, texts and numbers.
#pragma once
#include <stdint.h>

#include "single.h"
#include "text.h"

enum Route : uint8_t {
    route_screen,           // straight onto the text screen
    route_standard_output,  // through DOS on handle 1, output_block_size bytes per request
};

// Chooses the route once, at the start of the run (function 44h/00h on
// handle 1), and takes the screen's width and, on the screen, its cursor.
void choose_route();
Route output_route();
uint16_t output_column();  // where the next character goes, from 1

// The text, preceded by a line end when it does not fit the room left on
// the line, then a line end when asked.
void print_text(Text text, bool with_line_end);

// The number's list form as one item, then a line end.
void print_number(Single value);

// Writes the bytes for standard output that still wait for a request. A
// write that takes fewer bytes than it was given raises disk full.
void flush_output();

// Asks DOS to write out what it holds for standard output (function 68h),
// so that output lost at the last of its own writes fails the run as a
// failed write does. A refusal for another reason (a DOS before 3.3) is no
// loss.
void commit_output();
