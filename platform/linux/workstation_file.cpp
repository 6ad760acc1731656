// The workstation file on Linux: its lock, its bytes and its rewrite.
//
// The lock is an flock on the file itself, through a descriptor of the file
// that the name leads to; every name of the file (a symlink, a hard link)
// leads to the same lock. A rewrite renames a new file over the old one, and
// a lock on the old file guards nothing from then on: a run that waited on
// it finds, once it has it, that the name leads to another file, and starts
// again with that one. So the file that the name leads to is changed by one
// run at a time, and each run reads what the one before it wrote.
#include "workstation_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "personality.h"
#include "signals_held.h"

namespace {

// What the run printed so far goes out before the message, as it would
// have at an ordinary end.
[[noreturn]] void fail(const std::string& name, const std::string& what, uint32_t line = 0) {
    before_standard_error();  // on the terminal the output draws on, below it
    std::string message = name + ": ";
    if (line) message += "line " + std::to_string(line) + ": ";
    message += what + "\n";
    if (::write(STDERR_FILENO, message.data(), message.size()) < 0) {}
    std::exit(finish_standard_output(workstation_error_exit));
}

[[noreturn]] void fail_errno(const std::string& name, const std::string& what, int error = errno) {
    fail(name, what + ": " + std::strerror(error));
}

// The core counts the file's bytes in 32 bits, and a rewrite adds to them.
constexpr uint32_t longest_file = 0x7FFFFFFF;

[[noreturn]] void fail_too_long(const std::string& name) {
    fail(name, "the file is longer than " + std::to_string(longest_file) + " bytes");
}

// Room for the kept text and the requests, sized to the file at every read,
// and for the text written back.
std::vector<char> kept;
std::vector<uint8_t> listed;
std::vector<char> formatted;

// A run holds the lock for one request only; one that holds it this long
// is stuck, and waiting on would hang this run as well.
constexpr int lock_wait_seconds = 10;

long ms_since(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

void take_lock(const HeldWorkstationFile& file, FileUse use, const timespec& start) {
    const timespec pause = {0, 10 * 1000 * 1000};
    const int how = (use == FileUse::change ? LOCK_EX : LOCK_SH) | LOCK_NB;
    for (;;) {
        if (flock(file.fd, how) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) fail_errno(file.name, "cannot lock the workstation file");
        if (ms_since(start) >= lock_wait_seconds * 1000L)
            fail(file.name, "another run has held the lock on the workstation file for " +
                                std::to_string(lock_wait_seconds) + " seconds");
        nanosleep(&pause, nullptr);
    }
}

// The file that name leads to, every symlink followed: the one that the
// requests go to, and that a rewrite replaces.
std::string target_of(const std::string& name) {
    char* real = realpath(name.c_str(), nullptr);
    if (!real) fail_errno(name, "cannot open the workstation file");
    std::string target = real;
    std::free(real);
    return target;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void read_text(HeldWorkstationFile& file) {
    struct stat st;
    if (fstat(file.fd, &st) == 0 && st.st_size > static_cast<off_t>(longest_file)) fail_too_long(file.name);
    file.text.clear();
    char block[65536];
    for (;;) {
        ssize_t n = ::read(file.fd, block, sizeof block);
        if (n > 0) {
            file.text.append(block, static_cast<size_t>(n));
            if (file.text.size() > longest_file) fail_too_long(file.name);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_errno(file.name, "cannot read the workstation file");
        break;
    }
}

// A text of n bytes lists at most n / 3 + 1 requests (two letters and a
// blank each), and the request being answered adds one before the next read.
void parse_text(const HeldWorkstationFile& file, Workstation& ws) {
    const size_t length = file.text.size();
    kept.resize(length ? length : 1);
    listed.resize(length / 3 + 2);
    const NetsimStorage room{kept.data(), static_cast<uint32_t>(kept.size()), listed.data(),
                             static_cast<uint32_t>(listed.size())};
    NetsimError error;
    if (!netsim_parse(file.text.data(), static_cast<uint32_t>(length), ws, error, &room))
        fail(file.name, error.what, error.line);
}

// Room for what a rewrite adds: each listed request's name and blank, the
// values of a set, the keys that a request appends. Grown should it not do.
uint32_t format_text(const HeldWorkstationFile& file, const Workstation& ws) {
    size_t room = ws.text_length + 6 * static_cast<size_t>(ws.request_count) + 1024;
    for (;;) {
        if (room > longest_file || ws.requests_overflowed)
            fail(file.name, "the requests would grow the file past " + std::to_string(longest_file) + " bytes");
        formatted.resize(room);
        uint32_t length = netsim_format(ws, formatted.data(), static_cast<uint32_t>(room));
        if (length) return length;
        room *= 2;
    }
}

// Signals sent from outside (SIGINT, SIGTERM, SIGHUP, a stop, ...) wait while
// the file is being replaced and act right after it, as they would have: a
// run ended in the middle would leave its copy beside the file, or a file
// rewritten in place torn. Signals that the run ignores stay ignored, and
// those of a fault in the run itself are not held.
sigset_t from_outside() {
    sigset_t outside;
    sigfillset(&outside);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&outside, sig);
    return outside;
}

// false with errno set; a write that takes nothing is a full disk.
bool write_all(int fd, const char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        return false;
    }
    return true;
}

// The new text goes to a file of its own beside the old one, which it then
// replaces in one rename: a reader sees the old file or the new, never a mix.
void replace(const HeldWorkstationFile& file, uint32_t length, mode_t mode) {
    // The rename would replace a read-only file as well: the file's own
    // mode says whether it may change.
    if (faccessat(AT_FDCWD, file.target.c_str(), W_OK, AT_EACCESS) != 0)
        fail_errno(file.name, "cannot write the workstation file");
    SignalsHeld held(from_outside());
    std::string temp = file.target + ".XXXXXX";
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        held.release();
        fail_errno(file.name, "cannot write beside the workstation file", error);
    }
    const char* failed = "cannot write the workstation file";
    int error = 0;
    if (fchmod(fd, mode & 07777) != 0 || !write_all(fd, formatted.data(), length)) {
        error = errno;
    } else {
        failed = "cannot replace the workstation file";
        if (fsync(fd) != 0) error = errno;
    }
    if (::close(fd) != 0 && !error) error = errno;
    // The rename lasts a crash only once the folder is flushed too. A folder
    // that this run may not read cannot be opened for that: its rename goes
    // unflushed.
    int folder = -1;
    if (!error) {
        const size_t slash = file.target.rfind('/');
        folder = ::open(file.target.substr(0, slash ? slash : 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 && errno != EACCES) error = errno;
    }
    if (!error && ::rename(temp.c_str(), file.target.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
    } else if (folder >= 0 && fsync(folder) != 0 && errno != EINVAL) {
        // Renamed, the file is whole: the new one, or after a crash the old.
        // Nothing to undo, but the rewrite may yet be lost, and the run ends
        // as when the file's own flush fails. (EINVAL: a file system that
        // flushes no folder.)
        error = errno;
    }
    if (folder >= 0) ::close(folder);
    held.release();
    if (error) fail_errno(file.name, failed, error);
}

// A file of several names (hard links) is rewritten in place: a rename
// would give this name a file of its own and leave the others the old one.
// Every run reads it under the lock, so none sees it half written. Room on
// the disk is taken first, so that a full disk stops the rewrite before it
// changes a byte; a write that fails later puts the old text back.
void rewrite_in_place(const HeldWorkstationFile& file, uint32_t length) {
    int fd = ::open(file.target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) fail_errno(file.name, "cannot write the workstation file");
    SignalsHeld held(from_outside());
    int error = 0;
    if (length > file.text.size() && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        error = errno;
    else if (!write_all(fd, formatted.data(), length) || ftruncate(fd, length) != 0 || fsync(fd) != 0) {
        error = errno;
        if (lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, file.text.data(), file.text.size()) &&
            ftruncate(fd, static_cast<off_t>(file.text.size())) == 0)
            fsync(fd);
    }
    if (::close(fd) != 0 && !error) error = errno;
    held.release();
    if (error) fail_errno(file.name, "cannot write the workstation file", error);
}

}  // namespace

HeldWorkstationFile hold_workstation_file(const std::string& name, FileUse use, Workstation& ws) {
    HeldWorkstationFile file;
    file.name = name;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        file.target = target_of(name);
        file.fd = ::open(file.target.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.fd < 0) fail_errno(name, "cannot open the workstation file");
        take_lock(file, use, start);
        // Locked: the file still the one that the name leads to, or one
        // renamed over it while this run waited.
        struct stat locked, named;
        if (fstat(file.fd, &locked) != 0) fail_errno(name, "cannot read the workstation file");
        if (target_of(name) == file.target && ::stat(file.target.c_str(), &named) == 0 && same_file(locked, named))
            break;
        ::close(file.fd);
    }
    read_text(file);
    parse_text(file, ws);
    return file;
}

void write_workstation_file(HeldWorkstationFile& file, const Workstation& ws) {
    uint32_t length = format_text(file, ws);
    struct stat st;
    if (fstat(file.fd, &st) != 0) fail_errno(file.name, "cannot write the workstation file");
    if (st.st_nlink > 1) rewrite_in_place(file, length);
    else replace(file, length, st.st_mode);
}

void let_go_workstation_file(HeldWorkstationFile& file) {
    if (file.fd >= 0) ::close(file.fd);  // and with it the lock
    file.fd = -1;
}
