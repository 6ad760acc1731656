// The workstation file on Linux: its lock, its bytes and its rewrite.
//
// The lock is an flock on the file that the name leads to. A rewrite renames
// a new file over it, so a run that waited on the old one's lock starts again
// with the new one: each run reads what the one before it wrote.
#include "workstation_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "file_text.h"
#include "glyphs.h"
#include "lost_output.h"
#include "ending.h"
#include "personality.h"
#include "signals_held.h"
#include "terminal.h"

namespace {

// A name as a message shows it: a control byte (C0, DEL, and C1 whether
// raw or in UTF-8) or a byte of no UTF-8 character as \xHH, so that the
// name can neither act on the terminal nor break the message's one line.
// Outside a UTF-8 locale every byte from 80h is escaped: an 8-bit terminal
// takes the 9Bh inside a UTF-8 character for a control.
// The second byte of a character led by c: E0h and F0h take no overlong
// form, EDh no surrogate (U+D800-U+DFFF), F4h nothing past U+10FFFF.
bool second_byte_fits(unsigned char c, unsigned char second) {
    switch (c) {
    case 0xE0: return second >= 0xA0;
    case 0xED: return second < 0xA0;
    case 0xF0: return second >= 0x90;
    case 0xF4: return second < 0x90;
    }
    return true;
}

std::string shown(const std::string& name) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const size_t n = name.size();
    const bool utf8 = locale_is_utf8();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        size_t length = c < 0x80 ? 1 : !utf8 ? 0 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        bool whole = length > 0 && i + length <= n;
        for (size_t k = 1; whole && k < length; ++k) whole = (p[i + k] & 0xC0) == 0x80;
        if (whole && length == 2 && c == 0xC2 && p[i + 1] < 0xA0) whole = false;  // U+0080-U+009F
        if (whole && length > 2 && !second_byte_fits(c, p[i + 1])) whole = false;
        if (whole && length == 1 && (c < 0x20 || c == 0x7F)) whole = false;
        if (whole) {
            out.append(name, i, length);
            i += length;
        } else {
            out += "\\x";
            out += netsim::hex_digits[c >> 4];
            out += netsim::hex_digits[c & 15];
            ++i;
        }
    }
    return out;
}

// What the run printed so far goes out before the message, as it would
// have at an ordinary end; the message begins with the program's name, as
// every line the run tells does.
[[noreturn]] void fail_with(const std::string& text) {
    before_standard_error();  // on the terminal the output draws on, below it
    tell_on_standard_error(text + "\n");
    std::exit(finish_standard_output(workstation_error_exit));
}

[[noreturn]] void fail(const std::string& name, const std::string& what, uint32_t line = 0) {
    std::string message = shown(name) + ": ";
    if (line) message += "line " + std::to_string(line) + ": ";
    fail_with(message + what);
}

// A full disk in the words that both programs tell one with.
[[noreturn]] void fail_errno(const std::string& name, const std::string& what, int error = errno) {
    fail(name, what + ": " + (error == ENOSPC ? DISK_FULL_TOLD : std::strerror(error)));
}

// A run that started may take the file past largest_workstation_file with
// its requests, and runs at the same time with theirs, up to what the run
// holds (netsim_text_size): so a run either records all its requests or is
// refused before it prints a line.
constexpr off_t largest_file = largest_workstation_file;
static_assert(netsim_text_size >= 2 * largest_file, "room for the requests of the runs under way");
constexpr off_t mebibyte = 1 << 20;
static_assert(largest_file % mebibyte == 0 && netsim_text_size % mebibyte == 0,
              "fail_too_large tells either limit in whole MiB");

off_t limit_for(FileUse use) { return use == FileUse::read ? largest_file : static_cast<off_t>(netsim_text_size); }

[[noreturn]] void fail_too_large(const std::string& name, off_t limit) {
    fail(name, "the workstation file is larger than " + std::to_string(limit / mebibyte) + " MiB (" +
                   std::to_string(limit) + " bytes): shorten its requests key, or remove that line");
}

// Only a regular file of one name can be read whole and replaced by a rename:
// the rename would give one name of several the new file, the others the old.
void check_kind(const std::string& name, const struct stat& st, FileUse use) {
    const char* kind = S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a FIFO"
                     : S_ISSOCK(st.st_mode) ? "a socket" : S_ISREG(st.st_mode) ? nullptr : "a device";
    if (kind) fail(name, std::string("the workstation file is ") + kind + ", not a regular file");
    if (st.st_size > limit_for(use)) fail_too_large(name, limit_for(use));
    if (st.st_nlink > 1)
        fail(name, "the workstation file has " + std::to_string(st.st_nlink) +
                       " names (hard links); a rewrite could serve only one of them");
}

// The file as read, and a byte more: one grown past the largest since its
// size was looked at is refused all the same.
char bytes[netsim_text_size + 1];
// The text written back: the file as read and what the requests add.
std::vector<char> formatted;

// A run holds the lock for one request only; one that holds it this long
// while the file does not change is stuck, and waiting on would hang this
// run as well.
constexpr int lock_wait_seconds = 10;

long ms_since(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool same_content(const struct stat& a, const struct stat& b) {
    return same_file(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void on_tick(int) {}

// While a run waits for the lock, a tick every lock_wait_seconds breaks its
// wait (no SA_RESTART) to look at the file: seldom, since each waiter that
// wakes queues again behind all the others. Before and after, SIGALRM and
// the timer are as they were.
class LockTicks {
public:
    LockTicks() {
        struct sigaction action {};
        action.sa_handler = on_tick;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &action_before_);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_UNBLOCK, &alarm, &mask_before_);
        const itimerval tick = {{lock_wait_seconds, 0}, {lock_wait_seconds, 0}};
        setitimer(ITIMER_REAL, &tick, &timer_before_);
    }
    ~LockTicks() {
        setitimer(ITIMER_REAL, &timer_before_, nullptr);
        sigaction(SIGALRM, &action_before_, nullptr);
        pthread_sigmask(SIG_SETMASK, &mask_before_, nullptr);
    }
    LockTicks(const LockTicks&) = delete;
    LockTicks& operator=(const LockTicks&) = delete;

private:
    struct sigaction action_before_;
    sigset_t mask_before_;
    itimerval timer_before_;
};

// Waits for the lock on the file as long as the file moves on; false when
// the name has come to lead to another file (a rewrite renamed over it, or
// it went), whose lock is then the one to wait for.
bool take_lock(const HeldWorkstationFile& file, FileUse use, const struct stat& locked) {
    const int how = use == FileUse::change ? LOCK_EX : LOCK_SH;
    if (flock(file.fd, how | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) fail_errno(file.name, "cannot lock the workstation file");
    struct stat seen = locked;
    timespec unchanged_since;
    clock_gettime(CLOCK_MONOTONIC, &unchanged_since);
    LockTicks ticks;
    for (;;) {
        if (flock(file.fd, how) == 0) return true;
        if (errno != EINTR) fail_errno(file.name, "cannot lock the workstation file");
        struct stat named;
        if (::stat(file.target.c_str(), &named) != 0 || !same_file(named, locked)) return false;
        if (!same_content(named, seen)) {
            seen = named;
            clock_gettime(CLOCK_MONOTONIC, &unchanged_since);
        } else if (ms_since(unchanged_since) >= lock_wait_seconds * 1000L) {
            fail(file.name, "another run has held the lock on the workstation file for " +
                                std::to_string(lock_wait_seconds) + " seconds");
        }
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

void read_text(const HeldWorkstationFile& file, FileUse use, Workstation& ws) {
    const size_t limit = static_cast<size_t>(limit_for(use));
    size_t length = 0;
    while (length <= limit) {
        ssize_t n = ::read(file.fd, bytes + length, limit + 1 - length);
        if (n == 0) break;
        if (n > 0) length += static_cast<size_t>(n);
        else if (errno != EINTR) fail_errno(file.name, "cannot read the workstation file");
    }
    if (length > limit) fail_too_large(file.name, limit_for(use));
    NetsimError error;
    if (!netsim_parse(bytes, static_cast<uint32_t>(length), ws, error)) fail(file.name, error.what, error.line);
}

// Room for what a rewrite adds: each listed request's name and blank, the
// values of a set, the keys that a request appends. Grown should it not do.
uint32_t format_text(const HeldWorkstationFile& file, const Workstation& ws) {
    if (ws.requests_overflowed) fail(file.name, "the requests would grow the file past what it can list");
    size_t room = ws.file_length + 6 * static_cast<size_t>(ws.request_count) + 1024;
    for (;;) {
        formatted.resize(room);
        uint32_t length;
        if (netsim_format(ws, formatted.data(), static_cast<uint32_t>(room), length)) return length;
        room *= 2;
    }
}

// Signals sent from outside (SIGINT, SIGTERM, SIGHUP, a stop, ...) wait while
// the file is being replaced and act right after it, as they would have: a
// run ended in the middle would leave its copy beside the file. Signals that
// the run ignores stay ignored, and those of a fault in the run itself are
// not held.
sigset_t from_outside() {
    sigset_t outside;
    sigfillset(&outside);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&outside, sig);
    return outside;
}

// false with errno set; a write that takes nothing is a full disk.
bool write_all(int fd, const char* from, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, from, count);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        from += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// The folder that holds the file, which takes its new copy.
std::string folder_of(const std::string& target) {
    const size_t slash = target.rfind('/');
    return target.substr(0, slash ? slash : 1);
}

// mkostemp's letters and digits, in any locale.
bool is_copy_name(const std::string& name, const std::string& copy_prefix) {
    if (name.size() != copy_prefix.size() + 6 || name.compare(0, copy_prefix.size(), copy_prefix) != 0) return false;
    for (size_t i = copy_prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) return false;
    }
    return true;
}

// A run killed by SIGKILL, which no run can hold off, between writing its
// copy and the rename leaves the copy beside the file. Only the run that
// holds the file's lock writes a copy, so while this run holds it every
// file of that name (the file's, copy_mark and six letters or digits) is
// such a leftover. Nothing else is touched; a folder that this run may not
// read keeps its leftovers.
void remove_leftover_copies(const std::string& target) {
    DIR* folder = opendir(folder_of(target).c_str());
    if (!folder) return;
    const std::string copy_prefix = target.substr(target.rfind('/') + 1) + workstation_copy_mark;
    while (const dirent* entry = readdir(folder)) {
        struct stat st;
        if (is_copy_name(entry->d_name, copy_prefix) && fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

// The new text goes to a file of its own beside the old one, which it then
// replaces in one rename: a reader sees the old file or the new, never a mix.
// It takes the old one's owner and group where the run may give them (root
// may; others may keep a group of their own), and then its mode.
void replace(const HeldWorkstationFile& file, uint32_t length, const struct stat& old) {
    // The rename would replace a read-only file as well: the file's own
    // mode says whether it may change.
    if (faccessat(AT_FDCWD, file.target.c_str(), W_OK, AT_EACCESS) != 0)
        fail_errno(file.name, "cannot write the workstation file");
    remove_leftover_copies(file.target);
    SignalsHeld held(from_outside());
    std::string temp = file.target + workstation_copy_mark + "XXXXXX";
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        held.release();
        // The folder is at fault, not the name that leads to it.
        fail_errno(folder_of(file.target), "cannot write the workstation file's new copy in this folder", error);
    }
    const char* failed = "cannot write the workstation file";
    int error = 0;
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // The run's own owner and group: the most it may set.
    }
    if (fchmod(fd, old.st_mode & 07777) != 0 || !write_all(fd, formatted.data(), length)) {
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
        folder = ::open(folder_of(file.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

}  // namespace

HeldWorkstationFile hold_workstation_file(const std::string& name, FileUse use, Workstation& ws) {
    if (name.empty()) fail_with("NETSIM is set but empty: set it to a workstation file's name, or unset it");
    HeldWorkstationFile file;
    file.name = name;
    for (;;) {
        file.target = target_of(name);
        // Not blocking: a FIFO would wait here for a writer. What it is
        // is looked at at once, before any wait for the lock.
        file.fd = ::open(file.target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (file.fd < 0) fail_errno(name, "cannot open the workstation file");
        struct stat opened, named;
        if (fstat(file.fd, &opened) != 0) fail_errno(name, "cannot read the workstation file");
        check_kind(name, opened, use);
        // Locked: the file still the one that the name leads to, or one
        // renamed over it while this run waited.
        if (take_lock(file, use, opened) && target_of(name) == file.target &&
            ::stat(file.target.c_str(), &named) == 0 && same_file(opened, named))
            break;
        ::close(file.fd);
    }
    struct stat locked;  // what it is now that no other run changes it
    if (fstat(file.fd, &locked) != 0) fail_errno(name, "cannot read the workstation file");
    check_kind(name, locked, use);
    read_text(file, use, ws);
    return file;
}

void write_workstation_file(HeldWorkstationFile& file, const Workstation& ws) {
    uint32_t length = format_text(file, ws);
    struct stat st;
    if (fstat(file.fd, &st) != 0) fail_errno(file.name, "cannot write the workstation file");
    replace(file, length, st);
}

void let_go_workstation_file(HeldWorkstationFile& file) {
    if (file.fd >= 0) ::close(file.fd);  // and with it the lock
    file.fd = -1;
}
