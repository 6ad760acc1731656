// The text screen on a Linux terminal. Each cell shows the code page 437
// character of its byte, written as UTF-8, so no byte a program puts on the
// screen ever reaches the terminal as a control. Cursor moves and scrolls
// are the terminal's own sequences. Whatever the run changed (the scrolling
// region, the cursor's visibility) is given back on every way out.
//
// Standard output that is no terminal has no screen: 25 rows of 80 columns,
// the size the item-fit rule then takes, and the calls do nothing.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "cp437.h"
#include "personality.h"

namespace {

bool started, terminal;
uint16_t rows = 25, cols = 80;
uint16_t cursor_row, cursor_col;  // where the next character goes
uint16_t terminal_row, terminal_col;  // where the terminal's own cursor stands,
bool terminal_known;                 // when that is known
bool region_changed;
volatile sig_atomic_t restoring;

void emit(const char* text) {
    write_standard_output(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void emit_move(uint16_t row, uint16_t col) {
    char text[24];
    std::snprintf(text, sizeof text, "\x1b[%u;%uH", row + 1u, col + 1u);
    emit(text);
}

// What the run changed, given back: the whole screen scrolls again, the
// cursor stands where the output left it.
void restore() {
    if (!terminal || restoring) return;
    restoring = 1;
    if (region_changed) emit("\x1b[r");
    emit_move(cursor_row, cursor_col);
    flush_standard_output();
    region_changed = false;
    restoring = 0;
}

void on_signal(int sig) {
    restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Asks the terminal where its cursor is (device status report). A terminal
// that does not answer in time leaves the cursor on the bottom row, where a
// prompt usually stands.
bool ask_cursor(uint16_t& row, uint16_t& col) {
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    termios saved, raw;
    bool ok = false;
    if (tcgetattr(tty, &saved) == 0) {
        raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(tty, TCSANOW, &raw);
        flush_standard_output();
        if (::write(tty, "\x1b[6n", 4) == 4) {
            char answer[32];
            size_t got = 0;
            while (got < sizeof answer - 1) {
                pollfd p{tty, POLLIN, 0};
                if (poll(&p, 1, 1000) <= 0) break;
                ssize_t n = ::read(tty, answer + got, 1);
                if (n <= 0) break;
                if (answer[got++] == 'R') break;
            }
            answer[got] = 0;
            unsigned r, c;
            if (std::sscanf(answer, "\x1b[%u;%uR", &r, &c) == 2 && r >= 1 && c >= 1) {
                row = static_cast<uint16_t>(r - 1 < 65535 ? r - 1 : 65534);
                col = static_cast<uint16_t>(c - 1 < 65535 ? c - 1 : 65534);
                ok = true;
            }
        }
        tcsetattr(tty, TCSANOW, &saved);
    }
    close(tty);
    return ok;
}

void start() {
    if (started) return;
    started = true;
    terminal = isatty(STDOUT_FILENO);
    if (!terminal) return;
    winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row >= 2 && size.ws_col >= 1) {
        rows = size.ws_row;
        cols = size.ws_col;
    }
    cursor_row = static_cast<uint16_t>(rows - 1);
    cursor_col = 0;
    uint16_t r, c;
    if (ask_cursor(r, c)) {
        cursor_row = r < rows ? r : static_cast<uint16_t>(rows - 1);
        cursor_col = c < cols ? c : static_cast<uint16_t>(cols - 1);
    }
    terminal_row = cursor_row;
    terminal_col = cursor_col;
    terminal_known = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, on_signal);
    std::atexit(restore);
}

}  // namespace

bool standard_output_is_screen() {
    start();
    return terminal;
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
    cursor_row = row < rows ? row : static_cast<uint16_t>(rows - 1);
    cursor_col = col < cols ? col : static_cast<uint16_t>(cols - 1);
}

void screen_put(uint8_t ch) {
    start();
    if (!terminal) return;
    if (!terminal_known || terminal_row != cursor_row || terminal_col != cursor_col)
        emit_move(cursor_row, cursor_col);
    emit(cp437_utf8[ch]);
    // The terminal's cursor moved one on; in the last column it waits to
    // wrap, and where it then stands differs between terminals.
    terminal_row = cursor_row;
    terminal_col = static_cast<uint16_t>(cursor_col + 1);
    terminal_known = terminal_col < cols;
}

void screen_scroll(uint16_t top, uint16_t bottom, uint16_t lines) {
    start();
    if (!terminal) return;
    if (bottom >= rows) bottom = static_cast<uint16_t>(rows - 1);
    if (top > bottom) return;
    if (lines == 0 || lines > bottom - top) {
        for (uint16_t r = top; r <= bottom; ++r) {
            emit_move(r, 0);
            emit("\x1b[2K");
        }
    } else {
        char text[40];
        std::snprintf(text, sizeof text, "\x1b[%u;%ur\x1b[%u;1H\x1b[%uS", top + 1u, bottom + 1u, top + 1u,
                      static_cast<unsigned>(lines));
        emit(text);
        region_changed = true;
    }
    terminal_known = false;
}
