// A terminal between the tmux pane and a run, for what tmux itself never
// does. With --hold TEXT FILE it stops reading the run's output once TEXT
// has gone by, until FILE exists: the run's writes then wait part way, as
// on a terminal that is slow to take them; --held FILE is created when it
// stops. --record FILE keeps every byte the run writes, as it came. With
// --job the command runs as a shell with job control runs one: a process
// group of its own in the foreground, its parent in the session, so that a
// stop stops it (the only group of a session would be orphaned, and the
// stop thrown away). Everything else passes unchanged, both ways; the run's
// terminal has the pane's size.
//
//   relay [--hold TEXT FILE] [--held FILE] [--record FILE] [--job] -- COMMAND [ARG...]
//
// Ends with the command's exit status (128 + N for signal N).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    bool job = false;
    std::string hold_at, hold_until, held, record;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--job")) job = true;
        else if (!std::strcmp(argv[i], "--held") && i + 1 < argc) held = argv[++i];
        else if (!std::strcmp(argv[i], "--record") && i + 1 < argc) record = argv[++i];
        else if (!std::strcmp(argv[i], "--hold") && i + 2 < argc) {
            hold_at = argv[++i];
            hold_until = argv[++i];
        }
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: relay [--hold TEXT FILE] [--held FILE] [--record FILE] [--job] -- COMMAND [ARG...]\n");
        return 2;
    }
    char** command = argv + i + 1;

    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 2;
    winsize size;
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0) ioctl(master, TIOCSWINSZ, &size);
    const char* slave_name = ptsname(master);
    if (!slave_name) return 2;
    std::string slave_path = slave_name;

    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        setsid();
        int slave = open(slave_path.c_str(), O_RDWR);  // the session's controlling terminal
        if (slave < 0) _exit(127);
        for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
        if (slave > 2) close(slave);
        close(master);
        pid_t run = job ? fork() : 0;
        if (run < 0) _exit(127);
        if (run == 0) {
            if (job) {
                setpgid(0, 0);
                signal(SIGTTOU, SIG_IGN);  // the group takes the terminal from the background
                tcsetpgrp(STDIN_FILENO, getpgrp());
                signal(SIGTTOU, SIG_DFL);
            }
            execvp(command[0], command);
            _exit(127);
        }
        int status = 0;
        while (waitpid(run, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }

    termios pane;
    bool pane_raw = tcgetattr(STDIN_FILENO, &pane) == 0;
    if (pane_raw) {
        termios raw = pane;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    std::string passed;  // the end of the output passed, to find hold_at across reads
    bool input_open = true, holding = false;
    int recording = record.empty() ? -1 : ::open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (;;) {
        if (holding && access(hold_until.c_str(), F_OK) == 0) holding = false;
        short from_run = holding ? 0 : POLLIN;
        pollfd p[2] = {{master, from_run, 0}, {STDIN_FILENO, static_cast<short>(input_open ? POLLIN : 0), 0}};
        if (poll(p, 2, holding ? 20 : -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buffer[4096];
        if (p[1].revents & (POLLIN | POLLHUP)) {
            ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) write_all(master, buffer, static_cast<size_t>(n));
            else input_open = false;
        }
        if (!holding && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // every descriptor of the run's terminal is closed
            if (recording >= 0) write_all(recording, buffer, static_cast<size_t>(n));
            std::string pass(buffer, static_cast<size_t>(n));
            write_all(STDOUT_FILENO, pass.data(), pass.size());
            if (!hold_at.empty()) {
                passed += pass;
                if (passed.find(hold_at) != std::string::npos) {
                    holding = true;
                    hold_at.clear();  // once
                    if (!held.empty()) ::close(::open(held.c_str(), O_WRONLY | O_CREAT, 0644));
                }
                if (passed.size() > hold_at.size()) passed.erase(0, passed.size() - hold_at.size());
            }
        }
    }
    if (recording >= 0) ::close(recording);
    if (pane_raw) tcsetattr(STDIN_FILENO, TCSANOW, &pane);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
