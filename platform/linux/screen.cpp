// The text screen on a Linux terminal. Each cell shows the code page 437
// character of its byte, written as UTF-8, so no byte a program puts on the
// screen ever reaches the terminal as a control. Cursor moves and scrolls
// are the terminal's own sequences. What is drawn reaches the terminal at
// every line end, with the terminal's cursor where the output stands, as
// DOS shows each byte at once; terminal.cpp gives the terminal back on every
// way out and takes it again after a stop.
//
// A terminal is a screen only when it can address its cursor: TERM names a
// terminal other than dumb, the run is in the foreground and the terminal
// answers where its cursor is. Otherwise, and for standard output that is
// no terminal, there is no screen and the calls do nothing; the size is
// the terminal's, or 25 rows of 80 columns without one, which the item-fit
// rule then takes.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "cp437.h"
#include "personality.h"
#include "standard_output.h"
#include "screen.h"
#include "terminal.h"

namespace {

bool started, drawn;
uint16_t rows = 25, cols = 80;
uint16_t cursor_row, cursor_col;      // where the next character goes
uint16_t terminal_row, terminal_col;  // where the terminal's own cursor stands,
bool terminal_known;                  // when that is known
bool row_ended;     // a line end or a scroll since the output last reached the terminal
bool area_set;      // the scrolling area has been set on the terminal
bool error_last;    // a line on standard error came after the last character drawn

// Bytes for the terminal, handed over once the state above says where they
// leave its cursor: a stop after they are written takes the screen again
// there (terminal.cpp). Where the terminal's cursor is not known, a move
// comes before the next character, and the cursor's own place serves.
void emit(const char* text, size_t length) {
    screen_drawn_to(terminal_known ? terminal_row : cursor_row, terminal_known ? terminal_col : cursor_col,
                    area_set);
    write_standard_output(reinterpret_cast<const uint8_t*>(text), length);
}

void emit(const char* text) { emit(text, std::strlen(text)); }
void emit(const Sequence& s) { emit(s.bytes, s.length); }

void emit_move(uint16_t row, uint16_t col) {
    terminal_row = row;
    terminal_col = col;
    terminal_known = true;
    Sequence s;
    s.move(row, col);
    emit(s);
}

void emit_area() {
    area_set = true;
    terminal_known = false;  // the terminal homes its cursor
    Sequence s;
    s.area(0, static_cast<uint16_t>(rows - 2));
    emit(s);
}

// What was drawn goes to the terminal, its cursor where the output stands.
void show() {
    if (!terminal_known || terminal_row != cursor_row || terminal_col != cursor_col)
        emit_move(cursor_row, cursor_col);
    flush_standard_output();
    row_ended = false;
}

bool can_address_cursor() {
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

// A descriptor of standard output's terminal that reads too, for the query.
int asking_descriptor() {
    int fd = open("/proc/self/fd/1", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && isatty(fd)) return fd;
    if (fd >= 0) close(fd);
    return (fcntl(STDOUT_FILENO, F_GETFL) & O_ACCMODE) == O_RDWR ? STDOUT_FILENO : -1;
}

void start() {
    if (started) return;
    started = true;
    if (!isatty(STDOUT_FILENO)) return;
    winsize size;
    bool sized = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row && size.ws_col;
    if (sized) {
        rows = size.ws_row;
        cols = size.ws_col;
    }
    if (rows < 2) return;  // no room for an area above the bottom row
    if (!can_address_cursor() || !in_foreground(STDOUT_FILENO)) return;
    int ask = asking_descriptor();
    uint16_t r, c;
    if (ask < 0 || !ask_cursor(ask, r, c)) {
        if (ask > STDOUT_FILENO) close(ask);
        return;
    }
    drawn = true;
    cursor_row = r < rows ? r : static_cast<uint16_t>(rows - 1);
    cursor_col = c < cols ? c : static_cast<uint16_t>(cols - 1);
    terminal_row = cursor_row;
    terminal_col = cursor_col;
    terminal_known = true;
    hold_screen(STDOUT_FILENO, ask, static_cast<uint16_t>(rows - 2), cursor_row, cursor_col);
}

}  // namespace

bool standard_output_is_screen() {
    start();
    return drawn;
}

void finish_screen() {
    if (drawn && !error_last) show();
}

// The line on standard error comes where DOS puts it, on the cursor's row,
// and scrolls inside the area: below everything drawn, never over it.
void before_standard_error() {
    if (drawn && is_screen_terminal(STDERR_FILENO)) {
        emit_area();
        show();
        terminal_known = false;  // the line moves the terminal's cursor on
        error_last = true;
    }
    flush_standard_output();
}

void screen_size(uint16_t& r, uint16_t& c) {
    start();
    r = rows;
    c = cols;
}

void screen_cursor(uint16_t& row, uint16_t& col) {
    start();
    row = cursor_row;
    col = cursor_col;
}

void screen_move(uint16_t row, uint16_t col) {
    start();
    row = row < rows ? row : static_cast<uint16_t>(rows - 1);
    col = col < cols ? col : static_cast<uint16_t>(cols - 1);
    if (row != cursor_row) row_ended = true;
    cursor_row = row;
    cursor_col = col;
    if (drawn && row_ended) show();
}

void screen_put(uint8_t ch) {
    start();
    if (!drawn) return;
    error_last = false;
    if (!terminal_known || terminal_row != cursor_row || terminal_col != cursor_col)
        emit_move(cursor_row, cursor_col);
    // The terminal's cursor moves one on; in the last column it waits to
    // wrap, and where it then stands differs between terminals.
    terminal_col = static_cast<uint16_t>(cursor_col + 1);
    terminal_known = terminal_col < cols;
    emit(cp437_utf8[ch]);
}

void screen_scroll(uint16_t top, uint16_t bottom, uint16_t lines) {
    start();
    if (!drawn) return;
    if (bottom >= rows) bottom = static_cast<uint16_t>(rows - 1);
    if (top > bottom) return;
    if (lines == 0 || lines > bottom - top) {
        for (uint16_t r = top; r <= bottom; ++r) {
            emit_move(r, 0);
            emit("\x1b[2K");  // the row cleared, the cursor stays
        }
        terminal_known = false;
    } else {
        area_set = true;
        terminal_known = false;
        Sequence s;
        s.area(top, bottom);
        s.move(top, 0);
        s.scroll_up(lines);
        emit(s);
    }
    row_ended = true;
}
