// Writes a large server error log for the benchmark: entries as a NetWare
// 3.12 server writes them (a header line with date, time and message number,
// then one to three message lines, CR LF line ends), one entry in a thousand
// a time change, and a few message lines of tens of kilobytes.
//
//   make_log FILE BYTES [SEED [HOLE]]
//
// With HOLE, the log of a server that crashed: once an eighth of the file
// is written, a hole of HOLE NUL bytes between two entries, then entries up
// to the size. The same arguments give the same file, byte for byte. Prints
// the number of lines and of time-change lines written (a hole counted as
// no line).
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

struct Random {
    uint64_t state;
    uint64_t next() {  // xorshift64*
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) % n); }
};

const char* const users[] = {"SUPERVISOR", "ADMIN", "GUEST", "JSMITH", "MBROWN", "CLOCKPUSH",
                             "BACKUP", "PRINTQ", "TKELLER", "OPERATOR"};
const char* const volumes[] = {"SYS", "VOL1", "VOL2", "DATA", "MAIL"};
const char* const servers[] = {"FS1", "FS2", "ACCTG", "SALES"};

class Writer {
public:
    explicit Writer(FILE* out) : out_(out) { buffer_.reserve(capacity); }
    ~Writer() { flush(); }

    void text(const char* s) { buffer_.append(s); }
    void text(const std::string& s) { buffer_.append(s); }
    void ch(char c) { buffer_.push_back(c); }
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
        if (buffer_.size() >= capacity - 65536) flush();
    }
    void nuls(uint64_t count) {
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

void header(Writer& w, const Clock& c, uint32_t message) {
    uint32_t h = c.seconds / 3600, m = c.seconds / 60 % 60, s = c.seconds % 60;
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

void time_change(Writer& w, Random& r) {
    w.text("1.1.110 Network time was changed by ");
    w.text(users[r.below(10)]);
    w.text(" on connection ");
    w.number(1 + r.below(250));
    w.end_line();
}

void ordinary(Writer& w, Random& r) {
    switch (r.below(12)) {
    case 0:
        w.text("Volume ");
        w.text(volumes[r.below(5)]);
        w.text(" mounted on file server ");
        w.text(servers[r.below(4)]);
        w.end_line();
        break;
    case 1:
        w.text("Bindery opened by the operating system");
        w.end_line();
        break;
    case 2:
        w.text("Login attempt by user ");
        w.text(users[r.below(10)]);
        w.text(" refused: intruder lockout");
        w.end_line();
        break;
    case 3:
        w.text("Cache memory allocator out of available memory");
        w.end_line();
        break;
    case 4:
        w.text("Volume ");
        w.text(volumes[r.below(5)]);
        w.text(" is almost full (");
        w.number(90 + r.below(10));
        w.text(" percent used)");
        w.end_line();
        break;
    case 5:
        w.text("User ");
        w.text(users[r.below(10)]);
        w.text(" on station ");
        w.number(1 + r.below(250));
        w.text(" cleared by the console operator");
        w.end_line();
        break;
    case 6:
        w.text("Invalid packet from node ");
        w.hex(r.below(0x100000), 8);
        w.ch(':');
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.hex(r.below(0x10000), 4);
        w.end_line();
        w.text("     Severity = 1  Locus = 17  Class = 0");
        w.end_line();
        break;
    case 7:
        w.text("Connection ");
        w.number(1 + r.below(250));
        w.text(" exceeded its receive buffer limit (");
        w.number(r.below(400));
        w.text(" buffers)");
        w.end_line();
        break;
    case 8:
        w.text("Abend: Page Fault Processor Exception (Error code 0000000");
        w.number(r.below(10));
        w.ch(')');
        w.end_line();
        w.text("     Running process: Polling Process");
        w.end_line();
        w.text("     EIP = ");
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.text("  ESP = ");
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.end_line();
        break;
    case 9:
        w.text("Print server PRINTQ_");
        w.number(r.below(8));
        w.text(" logged out by the operating system");
        w.end_line();
        break;
    case 10:
        w.text("Router configuration error detected. Node ");
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.text(" claims network ");
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.end_line();
        break;
    default:
        w.text("Transaction tracking disabled for volume ");
        w.text(volumes[r.below(5)]);
        w.end_line();
        break;
    }
}

// A message line of tens of kilobytes: a packet dump as some NLMs log it.
void long_line(Writer& w, Random& r, uint32_t length, bool time_change_line) {
    std::string line = time_change_line ? "1.1.110 Network time was changed by CLOCKPUSH; stations told:"
                                        : "Packet dump from the LAN driver:";
    while (line.size() + 3 <= length) {
        static const char digits[] = "0123456789ABCDEF";
        uint32_t b = r.below(256);
        line.push_back(' ');
        line.push_back(digits[b >> 4]);
        line.push_back(digits[b & 15]);
    }
    while (line.size() < length) line.push_back('.');
    w.text(line);
    w.end_line();
}

}  // namespace

// Ended with the benchmark's shell that started it (killed when ctest ends
// the test for its time): a large log is no work to go on with alone.
void end_with_parent() {
    pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) std::exit(2);
}

int main(int argc, char** argv) {
    end_with_parent();
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_log FILE BYTES [SEED [HOLE]]\n");
        return 2;
    }
    uint64_t target = std::strtoull(argv[2], nullptr, 10);
    Random r{argc > 3 ? std::strtoull(argv[3], nullptr, 10) | 1 : 0x5EED1995ULL};
    uint64_t hole = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 0;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    uint64_t changes = 0;
    {
        Writer w(out);
        Clock c;
        // The long lines sit at fixed fractions of the file.
        const uint32_t long_lengths[] = {12000, 31000, 20000, 32766, 16500};
        const bool long_is_change[] = {false, false, true, false, false};
        size_t next_long = 0;
        while (w.size() < target) {
            if (hole && w.size() >= target / 8) {
                w.nuls(hole);
                hole = 0;
            }
            c.advance(1 + r.below(900));
            if (next_long < 5 && w.size() >= target / 6 * (next_long + 1)) {
                header(w, c, 400 + r.below(100));
                long_line(w, r, long_lengths[next_long], long_is_change[next_long]);
                changes += long_is_change[next_long];
                ++next_long;
                continue;
            }
            if (r.below(1000) == 0) {
                header(w, c, 26);
                time_change(w, r);
                ++changes;
            } else {
                header(w, c, 1 + r.below(400));
                ordinary(w, r);
            }
        }
        w.flush();
        std::printf("%llu lines, %llu time changes\n", static_cast<unsigned long long>(w.lines()),
                    static_cast<unsigned long long>(changes));
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
