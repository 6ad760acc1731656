// The terminal shared with the shell: what the run took of it, the signal
// handlers that give it back (a stop, the continue, an end) and the guard
// around the run's own writes to it; the cursor query is cursor_query.cpp's,
// the sequences sequence.cpp's. The handlers run on top
// of anything, so they only read plain values and fixed arrays that the
// main line changes with the signals held off, write precomputed or
// hand-built sequences with write(2) and set modes with tcsetattr. The main
// line writes to the terminal with them held off too, so a handler always
// finds the terminal between two whole writes.
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "cursor_query.h"

namespace {

const char give_back_screen[] = "\x1b" "7" "\x1b[r" "\x1b" "8";  // whole screen scrolls; cursor stays

// A line discipline taken: the key read's and the cursor query's.
struct Modes {
    int fd = -1;  // -1: a free slot
    termios found, taken;
};
Modes modes[2];

int screen_out = -1, screen_ask = -1;
dev_t screen_device;
uint16_t area_bottom;
// The terminal's cursor and area once what is handed over is written
// (drawn), and as the last write to the terminal left them (shown): the
// handlers go by what the terminal has.
uint16_t drawn_row, drawn_col;
bool drawn_area;
volatile sig_atomic_t shown_row, shown_col, area_on;
volatile sig_atomic_t for_good;  // given back for good: nothing is taken again

bool handlers_in_place;
sigset_t run_signals, job_signals;

sigset_t no_signals() {
    sigset_t none;
    sigemptyset(&none);
    return none;
}

// From the background a write to the terminal stops the run when the
// terminal has tostop set, unless SIGTTOU is ignored or held off.
bool write_would_stop(int fd) {
    if (in_foreground(fd)) return false;
    termios now;
    if (tcgetattr(fd, &now) != 0 || !(now.c_lflag & TOSTOP)) return false;
    struct sigaction action;
    if (sigaction(SIGTTOU, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) return false;
    sigset_t mask;
    return !(pthread_sigmask(SIG_BLOCK, nullptr, &mask) == 0 && sigismember(&mask, SIGTTOU));
}

// In the background the shell has the terminal and its own modes on it
// (the run gave them back when it stopped); a mode change from there would
// only stop the run, and so would a write where the terminal has tostop.
void give_back_now() {
    if (screen_out >= 0 && !write_would_stop(screen_out))
        write_whole(screen_out, give_back_screen, sizeof give_back_screen - 1);
    for (const Modes& m : modes)
        if (m.fd >= 0 && in_foreground(m.fd)) tcsetattr(m.fd, TCSANOW, &m.found);
}

// The screen taken again after a stop. The shell has written below the
// output meanwhile (the stop, the fg); the area scrolls up by those rows,
// so that the run's output goes on below them, at its own coordinates.
void take_screen_again() {
    uint16_t row = static_cast<uint16_t>(shown_row), col = static_cast<uint16_t>(shown_col);
    bool area = area_on;
    termios now;
    uint16_t at_row, at_col;
    if (tcgetattr(screen_ask, &now) == 0) {
        termios q = query_modes(now);
        tcsetattr(screen_ask, TCSANOW, &q);
        bool answered = query_cursor(screen_ask, run_signals, at_row, at_col);
        tcsetattr(screen_ask, TCSANOW, &now);
        if (answered && (at_row != row || at_col != col)) {
            Sequence s;
            if (at_col > 0) {  // the shell's last line goes up with the others
                s.put("\r\n");
                if (at_row <= area_bottom) ++at_row;
            }
            if (at_row > row) {
                s.area(0, area_bottom);
                s.scroll_up(static_cast<uint16_t>(at_row - row));
                area = true;
            }
            write_whole(screen_out, s.bytes, s.length);
        }
    }
    Sequence s;
    if (area) s.area(0, area_bottom);
    s.move(row, col);
    write_whole(screen_out, s.bytes, s.length);
    area_on = area;
}

void take_again() {
    for (const Modes& m : modes)
        if (m.fd >= 0 && in_foreground(m.fd)) tcsetattr(m.fd, TCSANOW, &m.taken);
    if (screen_out >= 0 && in_foreground(screen_ask)) take_screen_again();
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = run_signals;  // one handler at a time
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

void unblock(int sig) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
}

void on_end(int sig) {
    if (!for_good) {
        give_back_now();
        for_good = 1;
    }
    set_handler(sig, SIG_DFL);
    unblock(sig);
    raise(sig);
    _exit(128 + sig);
}

void on_stop(int sig) {
    int saved_errno = errno;
    if (!for_good) give_back_now();
    set_handler(sig, SIG_DFL);
    unblock(sig);
    raise(sig);  // stopped here; the continue's handler runs once this one returns
    set_handler(sig, on_stop);
    errno = saved_errno;
}

void on_continue(int) {
    int saved_errno = errno;
    if (!for_good) take_again();
    errno = saved_errno;
}

void install_handlers() {
    if (handlers_in_place) return;
    handlers_in_place = true;
    const int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    sigemptyset(&run_signals);
    for (int sig : ending) sigaddset(&run_signals, sig);
    sigaddset(&run_signals, SIGTSTP);
    sigaddset(&run_signals, SIGCONT);
    sigemptyset(&job_signals);
    sigaddset(&job_signals, SIGTSTP);
    sigaddset(&job_signals, SIGCONT);
    auto install = [](int sig, void (*handler)(int)) {
        struct sigaction before;
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;  // stays ignored
        set_handler(sig, handler);
    };
    for (int sig : ending) install(sig, on_end);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
    std::atexit(give_back_terminal);  // every exit, whatever calls it
}

}  // namespace

bool in_foreground(int fd) {
    pid_t group = tcgetpgrp(fd);
    return group < 0 || group == getpgrp();
}

void take_terminal_modes(int fd, const termios& found, const termios& taken) {
    install_handlers();
    SignalsHeld held(run_signals);
    Modes* slot = nullptr;
    for (Modes& m : modes)
        if (m.fd == fd) slot = &m;
    for (Modes& m : modes)
        if (!slot && m.fd < 0) slot = &m;
    if (!slot) return;
    slot->found = found;
    slot->taken = taken;
    slot->fd = fd;
    tcsetattr(fd, TCSANOW, &taken);  // no flush: keys typed ahead stay for the read
}

void give_back_terminal_modes(int fd) {
    SignalsHeld held(run_signals);
    for (Modes& m : modes)
        if (m.fd == fd) {
            tcsetattr(fd, TCSANOW, &m.found);
            m.fd = -1;
        }
}

void hold_screen(int out, int ask, uint16_t bottom, uint16_t row, uint16_t col) {
    install_handlers();
    SignalsHeld held(run_signals);
    struct stat st;
    screen_device = fstat(out, &st) == 0 ? st.st_rdev : 0;
    area_bottom = bottom;
    drawn_row = row;
    drawn_col = col;
    shown_row = row;
    shown_col = col;
    screen_ask = ask;
    screen_out = out;
}

void screen_drawn_to(uint16_t row, uint16_t col, bool area_set) {
    drawn_row = row;
    drawn_col = col;
    drawn_area = area_set;
}

bool is_screen_terminal(int fd) {
    if (screen_out < 0) return false;
    if (fd == screen_out) return true;
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == screen_device;
}

TerminalWrite::TerminalWrite(int fd) : screen_(is_screen_terminal(fd)), held_(screen_ ? run_signals : no_signals()) {}

TerminalWrite::~TerminalWrite() {
    if (!screen_) return;
    shown_row = drawn_row;
    shown_col = drawn_col;
    if (drawn_area) area_on = 1;
}

bool ask_cursor(int fd, uint16_t& row, uint16_t& col) {
    termios now;
    if (tcgetattr(fd, &now) != 0) return false;
    install_handlers();
    // A stop now would take the query's modes again on the continue and
    // answer a second query into this one: the stop waits for the answer.
    SignalsHeld stop_waits(job_signals);
    take_terminal_modes(fd, now, query_modes(now));
    bool answered = query_cursor(fd, run_signals, row, col);
    give_back_terminal_modes(fd);
    return answered;
}

bool take_typed_ahead(uint8_t& key) {
    if (!handlers_in_place) return false;
    SignalsHeld held(run_signals);
    return take_kept_key(key);
}

void give_back_terminal() {
    if (!handlers_in_place) return;  // nothing was ever taken
    SignalsHeld held(run_signals);
    if (for_good) return;
    give_back_now();
    for_good = 1;
}
