// The terminal shared with the shell (terminal.h). The handlers run on top
// of anything: they read plain values that the main line changes with the
// signals held off, and only write(2), poll(2), build sequences by hand and
// set modes. The main line writes to the terminal with them held off too,
// unless the terminal takes nothing: then a signal that ends the run comes
// in, and its handler finishes the write under way if the terminal takes it
// within handler_wait_ms.
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cursor_query.h"
#include "signals_held.h"

Screen screen;

namespace {

const char give_back_screen[] = "\x1b" "7" "\x1b[r" "\x1b" "8";  // whole screen scrolls; cursor stays
constexpr int handler_wait_ms = 250;
const int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A line discipline taken: the key read's and the cursor query's.
struct Modes {
    int fd = -1;  // -1: a free slot
    termios found, taken;
};
Modes modes[2];

int screen_fd = -1;  // the run's own descriptor of the screen's terminal: reads too, never blocks
int owed_fd = -1;    // a terminal whose cursor answer is still to come
dev_t screen_device;
// The terminal's cursor and area as the last whole write left them: the
// handlers go by what the terminal has.
volatile sig_atomic_t shown_row, shown_col, area_on;
volatile sig_atomic_t front = 1;  // the run has the terminal; 0 after a continue in the background
volatile sig_atomic_t resized, for_good;
// The main line's write to the screen's terminal while it waits part way.
const char* volatile writing;
volatile size_t writing_left;

bool handlers_in_place;
sigset_t run_signals, job_signals;

// Writes to fd and returns how many bytes went out. Where fd does not block
// (the screen's own descriptor) the main line waits for it with only the
// ending signals let in, and a handler gives up after a while.
size_t put(int fd, const char* bytes, size_t count, bool in_handler, int& error) {
    size_t done = 0;
    bool tracked = fd == screen_fd && !in_handler;  // for a handler that ends the run meanwhile
    while (done < count) {
        if (tracked) writing = bytes + done, writing_left = count - done;
        ssize_t n = ::write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) {  // a short write or a file-size limit is a full disk
            error = n < 0 && errno != EFBIG ? errno : ENOSPC;
            return done;
        }
        pollfd p{fd, POLLOUT, 0};
        if (in_handler) {
            if (poll(&p, 1, handler_wait_ms) <= 0) break;  // what the terminal cannot take is dropped
            continue;
        }
        sigset_t let_in;
        pthread_sigmask(SIG_BLOCK, nullptr, &let_in);
        for (int sig : ending) sigdelset(&let_in, sig);
        ppoll(&p, 1, nullptr, &let_in);
    }
    return done;
}

void put_from_handler(const char* bytes, size_t count) {
    int error;
    put(screen_fd, bytes, count, true, error);
}

// The cursor query, on a terminal in query_modes: the question whole, then
// the answer.
bool ask_cursor(int fd, uint16_t& row, uint16_t& col) {
    int error;
    SignalsHeld whole(run_signals);
    if (put(fd, "\x1b[6n", 4, true, error) < 4) return false;
    whole.release();
    return await_cursor(fd, row, col);
}

// In the background the shell has the terminal and its own modes on it
// (the run gave them back when it stopped): nothing is written there, and
// a mode change from there would only stop the run.
void give_back_now() {
    if (screen_fd >= 0 && in_foreground(screen_fd)) {
        if (writing_left) put_from_handler(writing, writing_left);  // no sequence left half written
        writing_left = 0;
        put_from_handler(give_back_screen, sizeof give_back_screen - 1);
    }
    for (const Modes& m : modes) {
        if (m.fd < 0 || !in_foreground(m.fd)) continue;
        if (m.fd == owed_fd) drop_late_answer(m.fd);
        tcsetattr(m.fd, TCSANOW, &m.found);
    }
}

// The screen taken again after a stop. The shell has written below the
// output meanwhile (the stop, the fg); the area scrolls up by those rows,
// so that the run's output goes on below them, at its own coordinates.
void take_screen_again() {
    uint16_t row = static_cast<uint16_t>(shown_row), col = static_cast<uint16_t>(shown_col);
    uint16_t bottom = static_cast<uint16_t>(screen.rows - 2);
    if (row > bottom) row = bottom;
    bool area = area_on;
    termios now;
    uint16_t at_row, at_col;
    if (tcgetattr(screen_fd, &now) == 0) {
        termios q = query_modes(now);
        tcsetattr(screen_fd, TCSANOW, &q);
        bool answered = ask_cursor(screen_fd, at_row, at_col);
        tcsetattr(screen_fd, TCSANOW, &now);
        if (answered && (at_row != row || at_col != col)) {
            Sequence s;
            if (at_col > 0) {  // the shell's last line goes up with the others
                s.put("\r\n");
                if (at_row <= bottom) ++at_row;
            }
            if (at_row > row) {
                s.area(0, bottom);
                s.scroll_up(static_cast<uint16_t>(at_row - row));
                area = true;
            }
            put_from_handler(s.bytes, s.length);
        }
    }
    Sequence s;
    if (area) s.area(0, bottom);
    s.move(row, col);
    put_from_handler(s.bytes, s.length);
    area_on = area;
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = run_signals;  // one handler at a time
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

// The signal's own action, as if the run had no handler for it.
void act_as_default(int sig) {
    set_handler(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
}

void on_end(int sig) {
    give_back_terminal();
    act_as_default(sig);
    _exit(128 + sig);
}

void on_stop(int sig) {
    int saved_errno = errno;
    if (!for_good) give_back_now();
    act_as_default(sig);  // stopped here; the continue's handler runs once this one returns
    set_handler(sig, on_stop);
    errno = saved_errno;
}

void on_continue(int) {
    int saved_errno = errno;
    if (!for_good) {
        for (const Modes& m : modes)
            if (m.fd >= 0 && in_foreground(m.fd)) tcsetattr(m.fd, TCSANOW, &m.taken);
        if (screen_fd >= 0) {
            front = in_foreground(screen_fd);
            if (front) take_screen_again();
        }
    }
    errno = saved_errno;
}

void on_resize(int) { resized = 1; }

void install_handlers() {
    if (handlers_in_place) return;
    handlers_in_place = true;
    sigemptyset(&run_signals);
    for (int sig : ending) sigaddset(&run_signals, sig);
    sigemptyset(&job_signals);
    sigaddset(&job_signals, SIGTSTP);
    sigaddset(&job_signals, SIGCONT);
    sigaddset(&run_signals, SIGTSTP);
    sigaddset(&run_signals, SIGCONT);
    auto install = [](int sig, void (*handler)(int)) {
        struct sigaction before;
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;  // stays ignored
        set_handler(sig, handler);
    };
    for (int sig : ending) install(sig, on_end);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
    install(SIGWINCH, on_resize);
    std::atexit(give_back_terminal);  // every exit, whatever calls it
}

}  // namespace

void Sequence::put(const char* text) {
    while (*text && length < sizeof bytes) bytes[length++] = *text++;
}

void Sequence::number(unsigned n) {
    char digits[12];
    int count = 0;
    do digits[count++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) && count < 12);
    while (count && length < sizeof bytes) bytes[length++] = digits[--count];
}

bool in_foreground(int fd) {
    pid_t group = tcgetpgrp(fd);
    return group < 0 || group == getpgrp();
}

void read_window() {
    winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || !size.ws_row || !size.ws_col) return;
    SignalsHeld held(run_signals);
    screen.rows = size.ws_row;
    screen.cols = size.ws_col;
}

bool window_resized() {
    if (!resized) return false;
    resized = 0;
    read_window();
    screen.area = screen.at_known = false;
    return true;
}

bool take_screen(uint16_t& row, uint16_t& col) {
    int fd = open("/proc/self/fd/1", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios now;
    if (fd < 0 || !isatty(fd) || tcgetattr(fd, &now) != 0) {
        if (fd >= 0) close(fd);
        return false;
    }
    install_handlers();
    // A stop now would take the query's modes again on the continue and
    // answer a second query into this one: the stop waits for the answer.
    SignalsHeld stop_waits(job_signals);
    take_terminal_modes(fd, now, query_modes(now));
    if (!ask_cursor(fd, row, col)) {
        SignalsHeld held(run_signals);
        owed_fd = fd;  // the modes stay taken: a late answer is not shown, and is dropped at the end
        return false;
    }
    give_back_terminal_modes(fd);
    SignalsHeld held(run_signals);
    struct stat st;
    screen_device = fstat(fd, &st) == 0 ? st.st_rdev : 0;
    shown_row = row;
    shown_col = col;
    screen_fd = fd;
    screen.held = true;
    return true;
}

bool screen_in_front() { return front; }

void ask_foreground() {
    bool now = in_foreground(screen_fd);
    if (now == static_cast<bool>(front)) return;
    SignalsHeld held(run_signals);
    if (now) take_screen_again();
    front = now;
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

bool is_screen_terminal(int fd) {
    if (screen_fd < 0) return false;
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == screen_device;
}

size_t write_out(int fd, const char* bytes, size_t count, int& error) {
    if (!is_screen_terminal(fd)) return put(fd, bytes, count, false, error);
    SignalsHeld held(run_signals);
    size_t done = put(screen_fd, bytes, count, false, error);
    writing_left = 0;
    shown_row = screen.at_known ? screen.at_row : screen.row;
    shown_col = screen.at_known ? screen.at_col : screen.col;
    if (screen.area) area_on = 1;
    return done;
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
