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
    size_t length = 0, digits = 0;
    unsigned row = 0, col = 0;
    bool in_col = false;

    bool fits(uint8_t b) const {
        if (length < 2) return b == (length ? '[' : 0x1B);
        if (b >= '0' && b <= '9') return length + 1 < sizeof bytes;
        return digits && b == (in_col ? 'R' : ';');
    }
    // True once the whole answer is in.
    bool take(uint8_t b, Typed& typed) {
        if (!fits(b)) {
            for (size_t i = 0; i < length; ++i) typed.keep(bytes[i]);
            *this = Answer();
            if (!fits(b)) return typed.keep(b), false;
        }
        bytes[length++] = b;
        if (b == ';') in_col = true, digits = 0;
        if (b < '0' || b > '9') return b == 'R';
        unsigned& n = in_col ? col : row;
        n = n * 10 + (b - '0') < 65535 ? n * 10 + (b - '0') : 65535;
        ++digits;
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

// Reads the terminal until the answer is in or wait_ms have gone by with
// none; every other byte read is a key typed, and goes back.
bool read_answer(int fd, int wait_ms, Answer& answer) {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += wait_ms / 1000;
    deadline.tv_nsec += (wait_ms % 1000) * 1000000L;
    Typed typed;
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
    Answer answer;
    if (!read_answer(fd, answer_wait_ms, answer) || answer.row < 1 || answer.col < 1) return false;
    row = static_cast<uint16_t>(answer.row - 1);
    col = static_cast<uint16_t>(answer.col - 1);
    return true;
}

void drop_late_answer(int fd) {
    Answer answer;
    read_answer(fd, 0, answer);
}

bool take_kept_key(uint8_t& key) {
    if (kept_next >= kept_count) return false;
    key = kept[kept_next++];
    return true;
}
