// The text screen on a Linux terminal (docs/terminal.md), its state in
// terminal.h's record. What is drawn reaches the terminal at every line end,
// as DOS shows each byte at once. A terminal is a screen only when TERM names
// one other than dumb, the run is in the foreground and the terminal answers
// where its cursor is; otherwise the calls draw nothing and only the size
// counts (25 by 80 without a terminal).
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "glyphs.h"
#include "personality.h"
#include "standard_output.h"
#include "terminal.h"

namespace {

bool started;
bool row_ended;   // a line end or a scroll since the output last reached the terminal
bool line_owed;   // in the background: a line end before the next character
bool plain;       // the last character went out as a plain line
uint16_t plain_col;
bool error_last;  // a line on standard error came after the last character drawn

void emit(const char* text) { queue_for_screen(text, std::strlen(text)); }
void emit(const Sequence& s) { queue_for_screen(s.bytes, s.length); }

void emit_move(uint16_t row, uint16_t col) {
    screen.at_row = row;
    screen.at_col = col;
    screen.at_known = true;
    Sequence s;
    s.move(row, col);
    emit(s);
}

bool drawing() { return screen.held && screen_in_front(); }

bool cursor_shown() { return screen.at_known && screen.at_row == screen.row && screen.at_col == screen.col; }

// What was drawn goes to the terminal, its cursor where the output stands;
// then the next line is drawn only in the foreground.
void show() {
    flush_standard_output();
    ask_foreground();
    if (drawing() && !cursor_shown()) emit_move(screen.row, screen.col);
    flush_standard_output();
    row_ended = false;
}

// A character in the background: the plain form, its row's line end first
// and blanks up to its column.
void put_plain(uint8_t ch) {
    if (!plain || line_owed) {
        emit("\n");
        plain_col = 0;
    }
    plain = true;
    line_owed = false;
    for (; plain_col < screen.col; ++plain_col) emit(" ");
    emit(glyph(ch));
    ++plain_col;
}

void row_changes() { row_ended = line_owed = true; }

bool can_address_cursor() {
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

void start() {
    if (started) return;
    started = true;
    if (!isatty(STDOUT_FILENO)) return;
    read_window();
    if (screen.rows < 2) return;  // no room for an area above the bottom row
    uint16_t r, c;
    if (!can_address_cursor() || !in_foreground(STDOUT_FILENO) || !take_screen(r, c)) return;
    screen.row = r < screen.rows ? r : static_cast<uint16_t>(screen.rows - 1);
    screen.col = c < screen.cols ? c : static_cast<uint16_t>(screen.cols - 1);
    screen.at_row = screen.row;
    screen.at_col = screen.col;
    screen.at_known = true;
}

}  // namespace

bool standard_output_is_screen() {
    start();
    return screen.held;
}

void finish_screen() {
    if (!screen.held) return;
    if (plain && line_owed) emit("\n");  // the shell's prompt on a line of its own
    if (drawing() && !error_last) show();
}

// The line on standard error comes where DOS puts it, on the cursor's row,
// and scrolls inside the area: below everything drawn, never over it.
void before_standard_error() {
    if (drawing() && is_screen_terminal(STDERR_FILENO)) {
        Sequence s;
        s.area(0, static_cast<uint16_t>(screen.rows - 2));
        emit(s);
        screen.area = true;
        screen.at_known = false;  // the terminal homes its cursor
        show();
        screen.at_known = false;  // the line moves the terminal's cursor on
        error_last = true;
    }
    flush_standard_output();
}

void screen_size(uint16_t& r, uint16_t& c) {
    start();
    if (screen.held && window_resized()) row_changes();
    r = screen.rows;
    c = screen.cols;
}

void screen_cursor(uint16_t& row, uint16_t& col) {
    start();
    row = screen.row;
    col = screen.col;
}

void screen_move(uint16_t row, uint16_t col) {
    start();
    row = row < screen.rows ? row : static_cast<uint16_t>(screen.rows - 1);
    col = col < screen.cols ? col : static_cast<uint16_t>(screen.cols - 1);
    if (row != screen.row) row_changes();
    screen.row = row;
    screen.col = col;
    if (screen.held && row_ended) show();
}

void screen_put(uint8_t ch) {
    start();
    if (!screen.held) return;
    error_last = false;
    if (!drawing()) return put_plain(ch);
    plain = false;
    if (!cursor_shown()) emit_move(screen.row, screen.col);
    // The terminal's cursor moves one on; in the last column it waits to
    // wrap, and where it then stands differs between terminals.
    screen.at_col = static_cast<uint16_t>(screen.col + 1);
    screen.at_known = screen.at_col < screen.cols;
    emit(glyph(ch));
}

// Scrolling the area by its whole height (or more) clears it.
void screen_scroll(uint16_t top, uint16_t bottom, uint16_t lines) {
    start();
    if (!screen.held) return;
    row_changes();
    if (!drawing()) return;
    if (bottom >= screen.rows) bottom = static_cast<uint16_t>(screen.rows - 1);
    if (top > bottom) return;
    uint16_t height = static_cast<uint16_t>(bottom - top + 1);
    screen.area = true;
    screen.at_known = false;
    Sequence s;
    s.area(top, bottom);
    s.move(top, 0);
    s.scroll_up(lines == 0 || lines > height ? height : lines);
    emit(s);
}
