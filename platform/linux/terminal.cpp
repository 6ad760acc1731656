// The terminal shared with the shell (terminal.h). Its signal handlers are
// set only while the key read holds its modes; they call only tcsetattr(3)
// and the signal calls, and the main line changes what they read only with
// their signals held off.
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "default_action.h"
#include "signals_held.h"

namespace {

const int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
constexpr int handled_count = sizeof handled / sizeof handled[0];

int modes_fd = -1;  // -1: no modes taken
termios found_modes, taken_modes;
struct sigaction before[handled_count];
sigset_t handled_set;

bool in_foreground(int fd) {
    pid_t group = tcgetpgrp(fd);
    return group < 0 || group == getpgrp();
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled_set;  // one handler at a time
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

// In the background the shell has the terminal and its own modes on it: a
// change from there would only stop the run. A continue takes the modes
// again; any other signal gives them back, then acts as if the run had no
// handler for it (a stop stops right here, and its handler comes back once
// the continue's has run).
void on_signal(int sig) {
    int saved_errno = errno;
    if (modes_fd >= 0 && in_foreground(modes_fd))
        tcsetattr(modes_fd, TCSANOW, sig == SIGCONT ? &taken_modes : &found_modes);
    if (sig != SIGCONT) {
        act_by_default(sig);
        set_handler(sig, on_signal);
    }
    errno = saved_errno;
}

}  // namespace

size_t write_out(int fd, const char* bytes, size_t count, int& error) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {  // a descriptor left non-blocking by another program
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, -1);
            continue;
        }
        error = n < 0 && errno != EFBIG ? errno : ENOSPC;  // a short write or a file-size limit is a full disk
        return done;
    }
    return done;
}

void take_terminal_modes(int fd, const termios& found, const termios& taken) {
    sigemptyset(&handled_set);
    for (int sig : handled) sigaddset(&handled_set, sig);
    SignalsHeld held(handled_set);
    found_modes = found;
    taken_modes = taken;
    modes_fd = fd;
    for (int i = 0; i < handled_count; ++i) {
        sigaction(handled[i], nullptr, &before[i]);
        if (before[i].sa_handler == SIG_IGN) continue;  // a signal ignored at the start stays ignored
        set_handler(handled[i], on_signal);
    }
    tcsetattr(fd, TCSANOW, &taken);  // no flush: keys typed ahead stay for the read
}

void give_back_terminal_modes() {
    if (modes_fd < 0) return;
    SignalsHeld held(handled_set);
    tcsetattr(modes_fd, TCSANOW, &found_modes);
    modes_fd = -1;
    for (int i = 0; i < handled_count; ++i) sigaction(handled[i], &before[i], nullptr);
}
