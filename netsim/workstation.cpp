// The simulated workstation on Linux: the file named by NETSIM, read at the
// start and again, under a lock, for every shell request, which the file
// then records. Unset: DOS 5.00, the host's clock, no shell.
#include "workstation.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "host/buffers.h"
#include "netsim.h"
#include "personality.h"

namespace {

Workstation ws;
bool have_file;
std::string file_name;
char formatted[netsim_text_size];

// What the run printed so far goes out before the message, as it would
// have at an ordinary end.
[[noreturn]] void fail(const std::string& what, uint16_t line = 0) {
    flush_standard_output();
    std::string message = file_name + ": ";
    if (line) message += "line " + std::to_string(line) + ": ";
    message += what + "\n";
    if (::write(STDERR_FILENO, message.data(), message.size()) < 0) {}
    std::exit(finish_standard_output(workstation_error_exit));
}

[[noreturn]] void fail_errno(const std::string& what) { fail(what + ": " + std::strerror(errno)); }

void host_clock(PcClock& now) {
    timeval tv;
    gettimeofday(&tv, nullptr);
    std::tm t;
    localtime_r(&tv.tv_sec, &t);
    now.year = static_cast<uint16_t>(t.tm_year + 1900);
    now.month = static_cast<uint8_t>(t.tm_mon + 1);
    now.day = static_cast<uint8_t>(t.tm_mday);
    now.weekday = static_cast<uint8_t>(t.tm_wday);
    now.hour = static_cast<uint8_t>(t.tm_hour);
    now.minute = static_cast<uint8_t>(t.tm_min);
    now.second = static_cast<uint8_t>(t.tm_sec > 59 ? 59 : t.tm_sec);  // a leap second is no DOS time
    now.hundredths = static_cast<uint8_t>(tv.tv_usec / 10000);
}

// Memory that a request names lies in the buffers handed out by
// buffer_offset; anything else reads as zero and takes no writes.
uint8_t peek(uint16_t segment, uint16_t offset) {
    const uint8_t* p = host_buffer(segment, offset, 1);
    return p ? *p : 0;
}

void poke(uint16_t segment, uint16_t offset, uint8_t value) {
    if (uint8_t* p = host_buffer(segment, offset, 1)) *p = value;
}

const NetsimHost host = {peek, poke, host_clock};

void load() {
    int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail_errno("cannot open the workstation file");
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
        if (n < 0) fail_errno("cannot read the workstation file");
        break;
    }
    ::close(fd);
    if (text.size() > netsim_text_size)
        fail("the file is longer than " + std::to_string(netsim_text_size) + " bytes");
    NetsimError error;
    if (!netsim_parse(text.data(), static_cast<uint16_t>(text.size()), ws, error)) fail(error.what, error.line);
}

// The new text goes to a file of its own beside the old one, which it then
// replaces in one rename: a reader sees the old file or the new, never a mix.
void write_back() {
    uint16_t length = netsim_format(ws, formatted, sizeof formatted);
    if (length == 0)
        fail("the requests would grow the file past " + std::to_string(netsim_text_size) + " bytes");
    // The rename would replace a read-only file as well: the file's own
    // mode says whether it may change.
    if (faccessat(AT_FDCWD, file_name.c_str(), W_OK, AT_EACCESS) != 0)
        fail_errno("cannot write the workstation file");
    std::string temp = file_name + ".XXXXXX";
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) fail_errno("cannot write beside the workstation file");
    struct stat st;
    if (::stat(file_name.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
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
        fail_errno("cannot write the workstation file");
    }
    if (fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), file_name.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        fail_errno("cannot replace the workstation file");
    }
}

// A run holds the lock for one request only; one that holds it this long
// is stuck, and waiting on would hang this run as well.
constexpr int lock_wait_seconds = 10;

void take_lock(int lock, const std::string& lock_name) {
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const timespec pause = {0, 10 * 1000 * 1000};
    for (;;) {
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) fail_errno("cannot lock " + lock_name);
        clock_gettime(CLOCK_MONOTONIC, &now);
        long waited_ms = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (waited_ms >= lock_wait_seconds * 1000L)
            fail("another run has held the lock " + lock_name + " for " +
                 std::to_string(lock_wait_seconds) + " seconds");
        nanosleep(&pause, nullptr);
    }
}

// A shell request changes the file: the lock is held from the fresh read to
// the rename, so that runs at the same time take turns and every request
// counts. The file itself is replaced, so the lock lives in a file beside it.
bool shell_transaction(const DosRequest& in, DosReply& out) {
    std::string lock_name = file_name + ".lock";
    int lock = ::open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0) fail_errno("cannot open the lock file " + lock_name);
    take_lock(lock, lock_name);
    load();
    bool changed = false;
    bool answered = netsim_answer(ws, host, in, out, changed);
    if (changed) write_back();
    ::close(lock);  // and with it the lock
    return answered;
}

}  // namespace

void workstation_start() {
    const char* name = std::getenv("NETSIM");
    have_file = name != nullptr;
    file_name = name ? name : "";
    NetsimError error;
    netsim_parse("", 0, ws, error);  // the defaults
    if (have_file) load();
}

bool workstation_int21(const DosRequest& in, DosReply& out) {
    bool changed = false;
    switch (in.ah) {
    case 0x2A: case 0x2C: case 0x30:
        if (netsim_answer(ws, host, in, out, changed)) return true;
        break;
    case 0xE3: case 0xE7: case 0xF0:
        if (ws.shell_loaded && shell_transaction(in, out)) return true;
        out.ax = make_word(high_byte(out.ax), 0);  // as DOS answers a function nobody handles
        return true;
    default:
        return false;
    }

    // What the file leaves to the PC itself: its clock, and DOS 5.00.
    PcClock now;
    host_clock(now);
    switch (in.ah) {
    case 0x2A:
        out.cx = now.year;
        out.dx = make_word(now.month, now.day);
        out.ax = make_word(high_byte(out.ax), now.weekday);
        break;
    case 0x2C:
        out.cx = make_word(now.hour, now.minute);
        out.dx = make_word(now.second, now.hundredths);
        break;
    case 0x30:
        out.ax = make_word(0, 5);
        break;
    }
    return true;
}
