// The cursor query's answer and the keys typed during it. What a handler
// may call only: poll(2), read(2), ioctl(2), the monotonic clock.
#include "cursor_query.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int answer_wait_ms = 1000;

// Keys typed during a query that the terminal would not take back.
uint8_t kept[256];
volatile sig_atomic_t kept_count, kept_next;

long now_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000;
}

// True when what was read ends with the answer, ESC [ row ; col R, which
// is then taken off it: the rest are keys.
bool answer_at_end(const uint8_t* got, size_t& count, unsigned& row, unsigned& col) {
    if (count == 0 || got[count - 1] != 'R') return false;
    size_t start = count - 1, separators = 0;
    for (; start > 0 && ((got[start - 1] >= '0' && got[start - 1] <= '9') || got[start - 1] == ';'); --start)
        separators += got[start - 1] == ';';
    if (separators != 1 || start < 2 || got[start - 1] != '[' || got[start - 2] != 0x1B) return false;
    row = col = 0;
    bool second = false;
    for (size_t i = start; i + 1 < count; ++i) {
        unsigned& n = second ? col : row;
        if (got[i] == ';') second = true;
        else n = n < 6553 ? n * 10 + (got[i] - '0') : 65535;
    }
    count = start - 2;
    return true;
}

// Keys go back into the terminal's input in the order typed; what it will
// not take waits for the run's own key read.
void put_back(int fd, const uint8_t* keys, size_t count) {
    size_t i = 0;
    for (; i < count; ++i)
        if (ioctl(fd, TIOCSTI, reinterpret_cast<const char*>(keys + i)) != 0) break;
    for (; i < count && kept_count < static_cast<sig_atomic_t>(sizeof kept); ++i) kept[kept_count++] = keys[i];
}

// Reads the terminal until the answer is in or wait_ms have gone by with
// none: every other byte is a key typed, and goes back.
bool read_answer(int fd, int wait_ms, unsigned& row, unsigned& col) {
    uint8_t got[256];
    size_t count = 0;
    long until = now_ms() + wait_ms;
    bool answered = false;
    while (!answered || count) {  // keys typed after the answer go back behind those before it
        long left = answered ? 0 : until - now_ms();
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR) continue;
        uint8_t b;
        if (ready <= 0 || ::read(fd, &b, 1) != 1) break;
        if (count < sizeof got) got[count++] = b;
        if (!answered) answered = answer_at_end(got, count, row, col);
    }
    put_back(fd, got, count);
    return answered;
}

}  // namespace

termios query_modes(const termios& now) {
    termios q = now;
    q.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // signals still come from the keys
    q.c_cc[VMIN] = 0;
    q.c_cc[VTIME] = 0;
    return q;
}

bool await_cursor(int fd, uint16_t& row, uint16_t& col) {
    unsigned r, c;
    if (!read_answer(fd, answer_wait_ms, r, c) || r < 1 || c < 1) return false;
    row = static_cast<uint16_t>(r - 1);
    col = static_cast<uint16_t>(c - 1);
    return true;
}

void drop_late_answer(int fd) {
    unsigned row, col;
    read_answer(fd, 0, row, col);
}

bool take_kept_key(uint8_t& key) {
    if (kept_next >= kept_count) return false;
    key = kept[kept_next++];
    return true;
}
