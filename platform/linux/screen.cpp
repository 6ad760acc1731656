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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cp437.h"
#include "personality.h"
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

void emit(const char* text) {
    write_standard_output(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void emit_move(uint16_t row, uint16_t col) {
    char text[24];
    std::snprintf(text, sizeof text, "\x1b[%u;%uH", row + 1u, col + 1u);
    emit(text);
    terminal_row = row;
    terminal_col = col;
    terminal_known = true;
}

void emit_area() {
    char text[24];
    std::snprintf(text, sizeof text, "\x1b[1;%ur", rows - 1u);
    emit(text);
    area_set = true;
    terminal_known = false;  // the terminal homes its cursor
}

// What was drawn goes to the terminal, its cursor where the output stands.
void show() {
    if (!terminal_known || terminal_row != cursor_row || terminal_col != cursor_col)
        emit_move(cursor_row, cursor_col);
    hold_off_job_control();
    flush_standard_output();
    screen_reached(cursor_row, cursor_col, area_set);
    let_job_control_in();
    row_ended = false;
}

bool can_address_cursor() {
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

bool in_foreground() {
    pid_t group = tcgetpgrp(STDOUT_FILENO);
    return group < 0 || group == getpgrp();  // not the controlling terminal: no job to be in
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
    if (!can_address_cursor() || !in_foreground()) return;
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
    hold_screen(STDOUT_FILENO, ask, static_cast<uint16_t>(rows - 2));
    screen_reached(cursor_row, cursor_col, false);
    std::atexit([] {
        finish_screen();
        flush_standard_output();
        give_back_terminal();
    });
}

bool same_terminal(int a, int b) {
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) &&
           sa.st_rdev == sb.st_rdev;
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
    if (drawn && same_terminal(STDOUT_FILENO, STDERR_FILENO)) {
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
    emit(cp437_utf8[ch]);
    // The terminal's cursor moved one on; in the last column it waits to
    // wrap, and where it then stands differs between terminals.
    terminal_col = static_cast<uint16_t>(cursor_col + 1);
    terminal_known = terminal_col < cols;
}

void screen_scroll(uint16_t top, uint16_t bottom, uint16_t lines) {
    start();
    if (!drawn) return;
    if (bottom >= rows) bottom = static_cast<uint16_t>(rows - 1);
    if (top > bottom) return;
    if (lines == 0 || lines > bottom - top) {
        for (uint16_t r = top; r <= bottom; ++r) {
            emit_move(r, 0);
            emit("\x1b[2K");
        }
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "\x1b[%u;%ur\x1b[%u;1H\x1b[%uS", top + 1u, bottom + 1u, top + 1u,
                      static_cast<unsigned>(lines));
        emit(text);
        area_set = true;
    }
    terminal_known = false;
    row_ended = true;
}
