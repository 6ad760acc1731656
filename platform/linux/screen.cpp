// The text screen on a Linux terminal (docs/terminal.md), written as any
// terminal program writes: from where the shell's line left the cursor,
// asking the terminal nothing and setting nothing on it. The screen's moves
// become the terminal's own relative moves, and a new row at the foot a
// line feed, which scrolls the whole window. Where the shell's line stands
// is not known: the run takes it for the bottom row, the lowest it can be,
// so that a move up by the rows counted never stops short of the top (a
// home). A terminal that cannot move its cursor (TERM unset or dumb) gets
// the text, tabs, back spaces and line ends only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

#include "glyphs.h"
#include "personality.h"

namespace {

bool started;
bool on_terminal;  // standard output is a terminal: the screen
bool moves_work;   // the terminal takes cursor moves
uint16_t rows = 25, cols = 80;  // the window, 25 by 80 without a terminal
uint16_t row, col;              // the terminal's cursor, in the screen's rows
bool wrap_waits;  // a character went into the last column: the terminal waits to wrap

void emit(const char* text) { queue_for_screen(text, std::strlen(text)); }

void emit_move(char direction, unsigned count) {
    if (!moves_work) return;
    char sequence[16];
    std::snprintf(sequence, sizeof sequence, "\x1b[%u%c", count, direction);
    emit(sequence);
}

// Where a tab from column col goes: the next of every eighth column, or the last.
uint16_t next_tab_stop(uint16_t from) {
    unsigned stop = (from / 8u + 1u) * 8u;
    return static_cast<uint16_t>(stop < cols ? stop : cols - 1u);
}

// A line feed scrolls at the window's foot; each line is shown at its end.
void line_feeds(unsigned count) {
    while (count--) emit("\n");
    flush_standard_output();
}

// The window's size, asked each time: it can have changed at any moment
// (a resize, a stop, a continue), and only standard output's terminal
// tells. A new size puts the cursor on the bottom row, as the output goes
// on at the foot of its area.
void read_window() {
    winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || !size.ws_row || !size.ws_col) return;
    if (size.ws_row == rows && size.ws_col == cols) return;
    rows = size.ws_row;
    cols = size.ws_col;
    row = static_cast<uint16_t>(rows - 1);
    if (col >= cols) col = static_cast<uint16_t>(cols - 1);
}

void start() {
    if (started) return;
    started = true;
    on_terminal = isatty(STDOUT_FILENO);
    if (!on_terminal) return;
    const char* term = std::getenv("TERM");
    moves_work = term && *term && std::strcmp(term, "dumb") != 0;
    read_window();
    row = static_cast<uint16_t>(rows - 1);
    col = 0;
}

}  // namespace

bool standard_output_is_screen() {
    start();
    return on_terminal;
}

void screen_size(uint16_t& r, uint16_t& c) {
    start();
    if (on_terminal) read_window();
    r = rows;
    c = cols;
}

void screen_cursor(uint16_t& r, uint16_t& c) {
    start();
    r = row;
    c = col;
}

void screen_move(uint16_t r, uint16_t c) {
    start();
    if (!on_terminal) return;
    if (r >= rows) r = static_cast<uint16_t>(rows - 1);
    if (c >= cols) c = static_cast<uint16_t>(cols - 1);
    if (r == row && c == col) return;  // a wrap that waits keeps waiting
    if (wrap_waits || (c == 0 && col != 0)) {
        emit("\r");
        col = 0;
        wrap_waits = false;
    }
    if (r > row && c == 0) line_feeds(r - row);  // the run counted the rows below it: none scrolls
    else if (r > row) emit_move('B', r - row);
    else if (r < row) emit_move('A', row - r);
    row = r;
    if (moves_work && c != col) emit_move(c > col ? 'C' : 'D', c > col ? c - col : col - c);
    else if (c > col && c == next_tab_stop(col)) emit("\t");
    else
        for (uint16_t back = col; back > c; --back) emit("\b");
    col = c;
}

void screen_put(uint8_t ch) {
    start();
    if (!on_terminal) return;
    emit(glyph(ch));
    if (col + 1 < cols) ++col;
    else wrap_waits = true;
}

// The whole window scrolls, whatever rows are asked, by line feeds; 0
// lines clears it.
void screen_scroll(uint16_t, uint16_t, uint16_t lines) {
    start();
    if (!on_terminal) return;
    if (lines == 0) {
        if (moves_work) emit("\x1b[H\x1b[2J");
        row = col = 0;
        wrap_waits = false;
        return;
    }
    emit("\r");
    col = 0;
    wrap_waits = false;
    line_feeds(lines);
}
