// Preloaded into a program under test (LD_PRELOAD): calls of one kind on
// one file fail with a chosen error, as a failing disk or network would
// make them fail.
//
//   FAULT_PATH    the file: a descriptor whose file (or folder) name, or a
//                 rename whose target, starts with this text
//   FAULT_CALL    read, write, fsync, fchmod or rename
//   FAULT_ERRNO   the error number of the failing call; 0: it goes through
//                 after its wait, as on a slow disk
//   FAULT_OFFSET  read and write: the file's bytes from this offset on fail;
//                 a call that starts before it stops short there (default 0)
//   FAULT_SKIP    this many calls that would fail go through first (default 0)
//   FAULT_TIMES   at most this many calls fail, the later ones go through
//                 (default: every one)
//   FAULT_WAIT_MS a failing call waits this long first (default 0)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct Fault {
    bool read_in = false;
    const char* path = nullptr;
    const char* call = "";
    int error = EIO;
    off_t offset = 0;
    long skip = 0;
    long times = -1;  // negative: no end
    long wait_ms = 0;
};

Fault& fault() {
    static Fault f;
    if (!f.read_in) {
        f.read_in = true;
        f.path = std::getenv("FAULT_PATH");
        if (const char* c = std::getenv("FAULT_CALL")) f.call = c;
        if (const char* e = std::getenv("FAULT_ERRNO")) f.error = std::atoi(e);
        if (const char* o = std::getenv("FAULT_OFFSET")) f.offset = std::atoll(o);
        if (const char* s = std::getenv("FAULT_SKIP")) f.skip = std::atol(s);
        if (const char* t = std::getenv("FAULT_TIMES")) f.times = std::atol(t);
        if (const char* w = std::getenv("FAULT_WAIT_MS")) f.wait_ms = std::atol(w);
    }
    return f;
}

bool names_the_file(const char* name) {
    const Fault& f = fault();
    return f.path && *f.path && std::strncmp(name, f.path, std::strlen(f.path)) == 0;
}

bool aimed_at(const char* call, int fd) {
    if (std::strcmp(fault().call, call) != 0) return false;
    char link[64], name[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, name, sizeof name - 1);
    if (n <= 0) return false;
    name[n] = 0;
    return names_the_file(name);
}

// A call that would fail: false while calls are still to be let through,
// and once as many as asked have failed. A failing one waits first, and
// then fails unless its error number is 0.
bool strikes() {
    Fault& f = fault();
    if (f.skip > 0) {
        --f.skip;
        return false;
    }
    if (f.times == 0) return false;
    if (f.times > 0) --f.times;
    if (f.wait_ms > 0) {
        timespec pause{f.wait_ms / 1000, f.wait_ms % 1000 * 1000000};
        while (nanosleep(&pause, &pause) != 0) {
        }
    }
    return f.error != 0;
}

template <typename Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// How much of a transfer of count bytes at the descriptor's offset may go
// through; -1 when the call fails.
ssize_t allowed(int fd, size_t count) {
    off_t at = lseek(fd, 0, SEEK_CUR);
    off_t limit = fault().offset;
    if (at >= 0 && at < limit) return static_cast<ssize_t>(count < size_t(limit - at) ? count : size_t(limit - at));
    if (!strikes()) return static_cast<ssize_t>(count);
    errno = fault().error;
    return -1;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    if (!aimed_at("read", fd)) return real(fd, buffer, count);
    ssize_t n = allowed(fd, count);
    return n < 0 ? -1 : real(fd, buffer, static_cast<size_t>(n));
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (!aimed_at("write", fd)) return real(fd, bytes, count);
    ssize_t n = allowed(fd, count);
    return n < 0 ? -1 : real(fd, bytes, static_cast<size_t>(n));
}

extern "C" int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    if (aimed_at("fsync", fd) && strikes()) {
        errno = fault().error;
        return -1;
    }
    return real(fd);
}

extern "C" int fchmod(int fd, mode_t mode) {
    static auto real = next<int (*)(int, mode_t)>("fchmod");
    if (aimed_at("fchmod", fd) && strikes()) {
        errno = fault().error;
        return -1;
    }
    return real(fd, mode);
}

extern "C" int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    if (std::strcmp(fault().call, "rename") == 0 && names_the_file(to) && strikes()) {
        errno = fault().error;
        return -1;
    }
    return real(from, to);
}
