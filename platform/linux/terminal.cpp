// The terminal shared with the shell: what the run took of it, the signal
// handlers that give it back, and the cursor query. The handlers run on top
// of anything, so they only read plain values and fixed arrays that the
// main line changes with the signals held off, write precomputed or
// hand-built sequences with write(2) and set modes with tcsetattr. The main
// line writes to the terminal with them held off too, so a handler always
// finds the terminal between two whole writes.
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

const char give_back_screen[] = "\x1b" "7" "\x1b[r" "\x1b" "8";  // whole screen scrolls; cursor stays
const char cursor_query[] = "\x1b[6n";
constexpr int answer_wait_ms = 1000;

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

// Keys typed during a query that the terminal would not take back.
uint8_t kept[256];
volatile sig_atomic_t kept_count, kept_next;

bool handlers_in_place;
sigset_t run_signals, job_signals;

sigset_t no_signals() {
    sigset_t none;
    sigemptyset(&none);
    return none;
}

// --- what the handlers may call

void write_all(int fd, const char* bytes, size_t count) {
    while (count) {
        ssize_t n = ::write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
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

int remaining_ms(const timespec& deadline) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long ms = (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
    return ms > 0 ? static_cast<int>(ms) : 0;
}

// Bytes read during a query that are no part of the answer: keys typed.
struct Typed {
    uint8_t bytes[256];
    size_t count = 0;
    void keep(uint8_t b) {
        if (count < sizeof bytes) bytes[count++] = b;
    }
};

// The answer is ESC [ row ; col R. Bytes that cannot continue it are keys.
struct Answer {
    uint8_t bytes[24];
    size_t length = 0;
    unsigned row = 0, col = 0;

    bool fits(uint8_t b) const {
        if (length == 0) return b == 0x1B;
        if (length == 1) return b == '[';
        if (b >= '0' && b <= '9') return true;
        bool after_digit = bytes[length - 1] >= '0' && bytes[length - 1] <= '9';
        bool in_row = true;
        for (size_t i = 2; i < length; ++i)
            if (bytes[i] == ';') in_row = false;
        return after_digit && (in_row ? b == ';' : b == 'R');
    }
    // True once the whole answer is in.
    bool take(uint8_t b, Typed& typed) {
        if (length < sizeof bytes && fits(b)) {
            bytes[length++] = b;
            if (b != 'R') return false;
            bool second = false;
            for (size_t i = 2; i + 1 < length; ++i) {
                if (bytes[i] == ';') {
                    second = true;
                    continue;
                }
                unsigned& n = second ? col : row;
                n = n * 10 + (bytes[i] - '0');
                if (n > 65535) n = 65535;
            }
            return true;
        }
        for (size_t i = 0; i < length; ++i) typed.keep(bytes[i]);
        length = 0;
        row = col = 0;
        if (fits(b)) bytes[length++] = b;
        else typed.keep(b);
        return false;
    }
};

// Keys go back into the terminal's input in the order typed; what it will
// not take waits for the run's own key read.
void put_back(int fd, const Typed& typed) {
    size_t i = 0;
    for (; i < typed.count; ++i) {
        char b = static_cast<char>(typed.bytes[i]);
        if (ioctl(fd, TIOCSTI, &b) != 0) break;
    }
    for (; i < typed.count && kept_count < static_cast<sig_atomic_t>(sizeof kept); ++i)
        kept[kept_count++] = typed.bytes[i];
}

// The query itself, on a terminal already without echo and line mode.
bool query(int fd, uint16_t& row, uint16_t& col) {
    {
        SignalsHeld whole(run_signals);
        write_all(fd, cursor_query, sizeof cursor_query - 1);
    }
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += answer_wait_ms / 1000;
    Typed typed;
    Answer answer;
    bool answered = false;
    while (!answered) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        uint8_t b;
        ssize_t n = ::read(fd, &b, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answered = answer.take(b, typed);
    }
    if (!answered)
        for (size_t i = 0; i < answer.length; ++i) typed.keep(answer.bytes[i]);
    if (typed.count) {
        // Keys typed after the answer go back behind the ones before it.
        pollfd p{fd, POLLIN, 0};
        uint8_t b;
        while (poll(&p, 1, 0) > 0 && ::read(fd, &b, 1) == 1) typed.keep(b);
        put_back(fd, typed);
    }
    if (!answered || answer.row < 1 || answer.col < 1) return false;
    row = static_cast<uint16_t>(answer.row - 1);
    col = static_cast<uint16_t>(answer.col - 1);
    return true;
}

termios query_modes(const termios& now) {
    termios q = now;
    q.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // signals still come from the keys
    q.c_cc[VMIN] = 0;
    q.c_cc[VTIME] = 0;
    return q;
}

// In the background the shell has the terminal and its own modes on it
// (the run gave them back when it stopped); a mode change from there would
// only stop the run, and so would a write where the terminal has tostop.
void give_back_now() {
    if (screen_out >= 0 && !write_would_stop(screen_out))
        write_all(screen_out, give_back_screen, sizeof give_back_screen - 1);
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
        bool answered = query(screen_ask, at_row, at_col);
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
            write_all(screen_out, s.bytes, s.length);
        }
    }
    Sequence s;
    if (area) s.area(0, area_bottom);
    s.move(row, col);
    write_all(screen_out, s.bytes, s.length);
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

void Sequence::area(uint16_t top, uint16_t bottom) {
    put("\x1b[");
    number(top + 1u);
    put(";");
    number(bottom + 1u);
    put("r");
}

void Sequence::move(uint16_t row, uint16_t col) {
    put("\x1b[");
    number(row + 1u);
    put(";");
    number(col + 1u);
    put("H");
}

void Sequence::scroll_up(uint16_t lines) {
    put("\x1b[");
    number(lines);
    put("S");
}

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
    bool answered = query(fd, row, col);
    give_back_terminal_modes(fd);
    return answered;
}

bool take_typed_ahead(uint8_t& key) {
    if (!handlers_in_place) return false;
    SignalsHeld held(run_signals);
    if (kept_next >= kept_count) return false;
    key = kept[kept_next++];
    return true;
}

void give_back_terminal() {
    if (!handlers_in_place) return;  // nothing was ever taken
    SignalsHeld held(run_signals);
    if (for_good) return;
    give_back_now();
    for_good = 1;
}
