// What bench/make_log.cpp writes its logs with: a seeded random number
// source, a buffered writer that counts the lines, and the clock and header
// line of a NetWare 3.12 server's log entry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Text and numbers gather in Writer's buffer and go to the FILE in blocks, while header formats a
// Clock through the same calls, so bytes land in call order. A failed write ends the process with
// status 1. Random's state must start non-zero: from zero, the shifts and the multiplication yield
// only zeros.
struct Random {
    uint64_t state;
    uint64_t next() {  // xorshift64*
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
    // Draws from the upper 32 bits and gives 0 to n - 1; n must not be 0.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) % n); }
};

class Writer {
public:
    explicit Writer(FILE* out) : out_(out) { buffer_.reserve(capacity); }
    // Writes out what is left but does not close the FILE, which must therefore still be open
    // here.
    ~Writer() { flush(); }

    void text(const char* s) { buffer_.append(s); }
    void text(const std::string& s) { buffer_.append(s); }
    void ch(char c) { buffer_.push_back(c); }
    // Digits come out lowest first and are then pushed in reverse; the do loop makes 0 print as
    // "0". With width 2 and pad '0', 7 becomes 07, while 110 keeps its three digits.
    void number(uint32_t n, int width = 0, char pad = ' ') {
        char digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n);
        for (int i = count; i < width; ++i) buffer_.push_back(pad);
        while (count) buffer_.push_back(digits[--count]);
    }
    void hex(uint32_t n, int width) {
        static const char digits[] = "0123456789ABCDEF";
        for (int shift = (width - 1) * 4; shift >= 0; shift -= 4) buffer_.push_back(digits[(n >> shift) & 15]);
    }
    void end_line() {
        buffer_.append("\r\n");
        ++lines_;
        // Flushing 64 KB short of capacity leaves room for a long line without the string having
        // to grow.
        if (buffer_.size() >= capacity - 65536) flush();
    }
    void nuls(uint64_t count) {
        // Buffered text precedes the zeros in the file, so it must go out first.
        flush();
        static const char zeros[1 << 16] = {};
        while (count) {
            size_t n = count < sizeof zeros ? count : sizeof zeros;
            if (std::fwrite(zeros, 1, n, out_) != n) {
                std::perror("make_log: write");
                std::exit(1);
            }
            written_ += n;
            count -= n;
        }
    }
    // Includes bytes still in the buffer, so a caller can compare it with a target size without
    // flushing.
    uint64_t size() const { return written_ + buffer_.size(); }
    uint64_t lines() const { return lines_; }
    void flush() {
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
            std::perror("make_log: write");
            std::exit(1);
        }
        written_ += buffer_.size();
        buffer_.clear();
    }

private:
    static constexpr size_t capacity = 4 << 20;
    FILE* out_;
    std::string buffer_;
    uint64_t written_ = 0;
    uint64_t lines_ = 0;
};

struct Clock {
    uint32_t year = 91, month = 1, day = 2, seconds = 8 * 3600;
    void advance(uint32_t by) {
        seconds += by;
        while (seconds >= 86400) {
            seconds -= 86400;
            // Every month has 28 days, which keeps each date valid: 2-28 is followed by 3-1.
            if (++day > 28) {
                day = 1;
                if (++month > 12) {
                    month = 1;
                    year = (year + 1) % 100;
                }
            }
        }
    }
};

// M-D-YY HH:MM:SS am:    SERVER-3.12-NNN
inline void header(Writer& w, const Clock& c, uint32_t message) {
    uint32_t h = c.seconds / 3600, m = c.seconds / 60 % 60, s = c.seconds % 60;
    // Hours 0 and 12 both show as 12, and 13 as 1.
    uint32_t h12 = h % 12 == 0 ? 12 : h % 12;
    w.number(c.month);
    w.ch('-');
    w.number(c.day);
    w.ch('-');
    w.number(c.year, 2, '0');
    w.ch(' ');
    w.number(h12, 2);
    w.ch(':');
    w.number(m, 2, '0');
    w.ch(':');
    w.number(s, 2, '0');
    w.text(h < 12 ? " am:    SERVER-3.12-" : " pm:    SERVER-3.12-");
    w.number(message);
    w.end_line();
}
