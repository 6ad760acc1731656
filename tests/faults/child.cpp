/*
 * Runs a program as a child process with its standard streams wired as a Spawn asks, and collects
 * what it writes until it ends. The constructor forks and returns only once the exec has happened
 * or failed. From then on read_until, wait_until_holding and finish pump both output pipes through
 * drain into out and err, so that a child with much to say does not stall on a full pipe while
 * they wait. A descriptor member of -1 means not open, and pid goes back to -1 when finish has
 * reaped the child.
 */
#include "child.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace faults {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0, because poll takes a negative timeout as no limit at all. The cast cuts fractions
// off, so 0.9 ms left already counts as over.
int left_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

Child::Child(const Spawn& spawn) {
    int out_pipe[2] = {-1, -1}, err_pipe[2], in_pipe[2] = {-1, -1};
    if (pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC) || pipe2(in_pipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    // Closed before the fork, so that no process holds a reading end and the child's first write
    // already meets a broken pipe.
    if (spawn.out == Sink::broken_pipe) {
        close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    std::vector<std::string> words{spawn.exe};
    words.insert(words.end(), spawn.args.begin(), spawn.args.end());

    // Closed by the exec: once it reads as closed, the child is the program
    // and holds none of the test's descriptors any more.
    int exec_pipe[2];
    if (pipe2(exec_pipe, O_CLOEXEC)) throw std::runtime_error("pipe failed");

    const pid_t test = getpid();
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // ends with the test, killed for its time too
        // No death signal comes for a parent that ended before the prctl; a changed parent id
        // shows that case.
        if (getppid() != test) _exit(127);
        if (!spawn.cwd.empty() && chdir(spawn.cwd.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : spawn.env) setenv(name.c_str(), value.c_str(), 1);
        signal(SIGPIPE, SIG_DFL);  // as a shell starts a program
        for (int sig : spawn.ignored) signal(sig, SIG_IGN);
        if (spawn.file_size_limit) {
            const rlimit limit{static_cast<rlim_t>(spawn.file_size_limit), static_cast<rlim_t>(spawn.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        int in = spawn.typed_input ? in_pipe[0] : open("/dev/null", O_RDONLY);
        dup2(in, 0);
        switch (spawn.out) {
        case Sink::pipe:
        case Sink::broken_pipe: dup2(out_pipe[1], 1); break;
        case Sink::full: dup2(open("/dev/full", O_WRONLY), 1); break;
        case Sink::closed: close(1); break;
        case Sink::file: dup2(open(spawn.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1); break;
        }
        dup2(err_pipe[1], 2);
        // Descriptors the test opened without close-on-exec would otherwise stay open in the
        // program.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != exec_pipe[1]) close(fd);
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv failed. The parent does not look at the byte; the failure shows
        // as exit code 127.
        if (write(exec_pipe[1], "!", 1) < 0) {}
        _exit(127);
    }
    // With this copy still open, the read below would not see the end of file after a successful
    // exec.
    close(exec_pipe[1]);
    char failed;
    while (read(exec_pipe[0], &failed, 1) < 0 && errno == EINTR) {
    }
    close(exec_pipe[0]);
    // The child's ends must go here too, or drain would never read an end of file and finish would
    // not return.
    close(out_pipe[1]);
    close(err_pipe[1]);
    close(in_pipe[0]);
    if (spawn.out == Sink::pipe) out_fd = out_pipe[0];
    else if (out_pipe[0] >= 0) close(out_pipe[0]);
    err_fd = err_pipe[0];
    if (spawn.typed_input) in_fd = in_pipe[1];
    else close(in_pipe[1]);
}

// A pid is left only when finish did not reap the child, as when a test throws midway.
Child::~Child() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    for (int fd : {out_fd, err_fd, in_fd})
        if (fd >= 0) close(fd);
}

// Reads what both outputs have, waiting at most timeout_ms for the first.
void Child::drain(int timeout_ms) {
    pollfd fds[2];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (n == 0) {
        // With both pipes closed there is nothing to poll; the short sleep keeps the callers'
        // loops from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms < 10 ? timeout_ms : 10));
        return;
    }
    if (poll(fds, static_cast<nfds_t>(n), timeout_ms) <= 0) return;
    for (int i = 0; i < n; ++i) {
        // A writer that has gone may show as POLLHUP alone; the read then returns 0 and the
        // descriptor is closed.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[65536];
        ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        bool is_out = fds[i].fd == out_fd;
        if (got > 0) {
            (is_out ? out : err).append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            close(fds[i].fd);
            (is_out ? out_fd : err_fd) = -1;
        }
    }
}

std::string Child::read_until(const std::string& text, int seconds) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    // Searches all output so far, so text that came earlier, or split over two reads, is found
    // too.
    while (out.find(text) == std::string::npos) {
        if (out_fd < 0 || left_ms(deadline) == 0)
            throw std::runtime_error("no \"" + text + "\" on standard output; it holds \"" + out + "\"");
        drain(left_ms(deadline));
    }
    return out;
}

// Also throws when the child was spawned without typed_input, as in_fd is then -1.
void Child::type(const std::string& keys) {
    if (write(in_fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("cannot type");
}

void Child::stop_reading() {
    if (out_fd >= 0) close(out_fd);
    out_fd = -1;
}

void Child::wait_until_holding(const std::string& path, int seconds) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    std::string fd_dir = "/proc/" + std::to_string(pid) + "/fd";
    for (;;) {
        if (DIR* d = opendir(fd_dir.c_str())) {
            bool found = false;
            while (dirent* e = readdir(d)) {
                char name[4096];
                std::string link = fd_dir + "/" + e->d_name;
                ssize_t n = readlink(link.c_str(), name, sizeof name - 1);
                // The whole link target is compared, so path must be absolute and without symbolic
                // links.
                if (n > 0 && std::string(name, static_cast<size_t>(n)) == path) found = true;
            }
            closedir(d);
            if (found) return;
        }
        if (left_ms(deadline) == 0) throw std::runtime_error("the child never opened " + path);
        drain(5);
    }
}

support::RunResult Child::finish(int seconds) {
    // A program that reads its input to the end would otherwise not finish.
    if (in_fd >= 0) {
        close(in_fd);
        in_fd = -1;
    }
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        drain(out_fd < 0 && err_fd < 0 ? 10 : 50);
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (left_ms(deadline) == 0) {
            // A timeout does not throw: the result's code is then 128 + 9 = 137.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    // Keeps the destructor from killing a process that has been given the same number since.
    pid = -1;
    this->status = status;
    while (out_fd >= 0 || err_fd >= 0) drain(1000);  // what is left in the pipes
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {out, err, code};
}

support::RunResult run(const Spawn& spawn, int seconds) {
    Child child(spawn);
    return child.finish(seconds);
}

std::vector<std::pair<std::string, std::string>> fault_env(const std::string& path, const std::string& call,
                                                           int error, long offset, long skip, long times,
                                                           long wait_ms) {
    // A sanitizer build runs with the library too, its runtime then loaded second.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // This value replaces the inherited one in the child, so options already set are carried over:
    // "a=1" becomes "a=1:verify_asan_link_order=0".
    std::string asan_options = std::string(asan && *asan ? asan + std::string(":") : "") + "verify_asan_link_order=0";
    return {{"LD_PRELOAD", FAULT_SHIM},
            {"ASAN_OPTIONS", asan_options},
            {"FAULT_PATH", path},
            {"FAULT_CALL", call},
            {"FAULT_ERRNO", std::to_string(error)},
            {"FAULT_OFFSET", std::to_string(offset)},
            {"FAULT_SKIP", std::to_string(skip)},
            {"FAULT_TIMES", std::to_string(times)},
            {"FAULT_WAIT_MS", std::to_string(wait_ms)}};
}

}  // namespace faults
