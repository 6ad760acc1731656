// The workstation file on Linux: its bytes, its rewrite and its lock.
#include "workstation_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "personality.h"

namespace {

char formatted[netsim_text_size];

// What the run printed so far goes out before the message, as it would
// have at an ordinary end.
[[noreturn]] void fail(const std::string& name, const std::string& what, uint16_t line = 0) {
    before_standard_error();  // on the terminal the output draws on, below it
    std::string message = name + ": ";
    if (line) message += "line " + std::to_string(line) + ": ";
    message += what + "\n";
    if (::write(STDERR_FILENO, message.data(), message.size()) < 0) {}
    std::exit(finish_standard_output(workstation_error_exit));
}

[[noreturn]] void fail_errno(const std::string& name, const std::string& what) {
    fail(name, what + ": " + std::strerror(errno));
}

// A run holds the lock for one request only; one that holds it this long
// is stuck, and waiting on would hang this run as well.
constexpr int lock_wait_seconds = 10;

void take_lock(const std::string& name, int lock, const std::string& lock_name) {
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const timespec pause = {0, 10 * 1000 * 1000};
    for (;;) {
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) fail_errno(name, "cannot lock " + lock_name);
        clock_gettime(CLOCK_MONOTONIC, &now);
        long waited_ms = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (waited_ms >= lock_wait_seconds * 1000L)
            fail(name, "another run has held the lock " + lock_name + " for " +
                           std::to_string(lock_wait_seconds) + " seconds");
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

void read_workstation_file(const std::string& name, Workstation& ws) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail_errno(name, "cannot open the workstation file");
    std::string text;
    char block[4096];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n > 0) {
            text.append(block, static_cast<size_t>(n));
            if (text.size() > netsim_text_size) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_errno(name, "cannot read the workstation file");
        break;
    }
    ::close(fd);
    if (text.size() > netsim_text_size)
        fail(name, "the file is longer than " + std::to_string(netsim_text_size) + " bytes");
    NetsimError error;
    if (!netsim_parse(text.data(), static_cast<uint16_t>(text.size()), ws, error))
        fail(name, error.what, error.line);
}

// The new text goes to a file of its own beside the old one, which it then
// replaces in one rename: a reader sees the old file or the new, never a mix.
void write_workstation_file(const std::string& name, const Workstation& ws) {
    uint16_t length = netsim_format(ws, formatted, sizeof formatted);
    if (length == 0)
        fail(name, "the requests would grow the file past " + std::to_string(netsim_text_size) + " bytes");
    // The rename would replace a read-only file as well: the file's own
    // mode says whether it may change.
    if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
        fail_errno(name, "cannot write the workstation file");
    std::string temp = name + ".XXXXXX";
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) fail_errno(name, "cannot write beside the workstation file");
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, formatted + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        int err = n < 0 ? errno : ENOSPC;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = err;
        fail_errno(name, "cannot write the workstation file");
    }
    if (fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), name.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        fail_errno(name, "cannot replace the workstation file");
    }
}

// The file itself is replaced at every rewrite, so the lock lives in a file
// beside it.
int lock_workstation_file(const std::string& name) {
    std::string lock_name = name + ".lock";
    int lock = ::open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0) fail_errno(name, "cannot open the lock file " + lock_name);
    take_lock(name, lock, lock_name);
    return lock;
}

void unlock_workstation_file(int lock) { ::close(lock); }  // and with it the lock
