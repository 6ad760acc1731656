// Fuzz target: logsift's line reader and its end test over arbitrary file
// bytes, with reads that return blocks of any size and, at times, a read
// that fails. The lines, the error and the read requests must match a plain
// reader written here, which takes the same rules one byte at a time. Built
// with the fake's facts as line_reader, and with the Linux machine's as
// line_reader_linux, where each input runs with the narrow vectors and with
// the wide ones where the processor has them.
//
// Input layout:
//   byte 0   mode: bit 0 a character device; bit 1 one read fails; bit 2
//            the end test is asked twice after each line; bit 3 the bytes
//            are repeated until the file is long enough for the longest
//            line; bits 4-5 the extended error (59h) of the failed read;
//            bit 6 the lines that are no time change are passed ahead of
//            each read but the first, as the scan passes them: then the
//            time changes, the line kept before each, the last line and
//            the error must be the plain reader's, and the read requests
//            too
//   byte 1   the number of the read request that fails
//   byte 2   how many read sizes follow (low 4 bits, plus 1)
//   ...      the read sizes, used in turn: 0 for all that is asked
//   rest     the file
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos_codes.h"
#include "errors.h"
#include "fake_dos.h"
#include "input_file.h"
#include "line_reader.h"
#include "run_start_end.h"
#include "scan.h"
#include "text.h"
#include "vector_widths.h"

namespace {

constexpr uint16_t log_handle = 5;
constexpr uint8_t channel = 1;
constexpr size_t long_file = 2u * line_max_length + 100;  // room for two of the longest lines
const uint16_t extended_errors[4] = {0x20, 0x21, 0x05, 0x13};

struct Script {
    bool device;
    bool failing;
    bool double_end_test;
    bool passing;
    uint8_t failing_read;
    uint16_t extended_error;
    std::vector<uint8_t> sizes;
    std::string file;
};

struct Outcome {
    std::vector<std::string> lines;
    std::vector<std::string> kept;  // the text kept when each line was read
    int error = 0;                 // 0: the run ended without one
    std::vector<uint16_t> reads;   // CX of each read request
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "line_reader: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

Script script_of(const uint8_t* data, size_t size) {
    Script s{};
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    uint8_t mode = next();
    s.device = mode & 1;
    s.failing = mode & 2;
    s.double_end_test = mode & 4;
    s.passing = mode & 0x40;
    bool repeat = mode & 8;
    s.extended_error = extended_errors[(mode >> 4) & 3];
    s.failing_read = next();
    size_t count = (next() & 15) + 1;
    for (size_t i = 0; i < count; ++i) s.sizes.push_back(next());
    if (at < size) s.file.assign(reinterpret_cast<const char*>(data + at), size - at);
    if (repeat && !s.file.empty()) {
        std::string piece = s.file;
        while (s.file.size() < long_file) s.file += piece;
    }
    return s;
}

// How many bytes read request number n hands back of the ask.
uint16_t served(const Script& s, size_t n, uint16_t ask, size_t left) {
    uint8_t size = s.sizes[n % s.sizes.size()];
    size_t n_bytes = size == 0 ? ask : (size < ask ? size : ask);
    return static_cast<uint16_t>(n_bytes < left ? n_bytes : left);
}

// ---------------------------------------------------------------- the program

const Script* current;
Outcome* seen;
size_t position;  // how far the file has been handed out

void answer(const DosRequest& in, DosReply& out) {
    const Script& s = *current;
    switch (in.ah) {
    case dos_break_state:  // at the end of the run
    case dos_close:
    case dos_commit_file:  // of standard output, at the end of the run
        return;
    case dos_open:
        out.ax = log_handle;
        return;
    case dos_ioctl:
        check(in.bx == log_handle, "device information asked of another handle");
        if (in.al == ioctl_get_device_info) out.dx = s.device ? device_info_character : device_info_file_on_c;
        return;
    case dos_extended_error:
        out.ax = s.extended_error;
        return;
    case dos_read: {
        check(in.bx == log_handle, "a read of another handle");
        size_t number = seen->reads.size();
        seen->reads.push_back(in.cx);
        if (s.failing && number == s.failing_read) {
            out.ax = dos_access_denied;
            out.carry = 1;
            return;
        }
        uint16_t n = served(s, number, in.cx, s.file.size() - position);
        uint8_t* buffer = fake::memory(in.ds, in.dx, in.cx);
        check(buffer != nullptr, "a read into a buffer smaller than its count");
        for (uint16_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(s.file[position + i]);
        position += n;
        out.ax = n;
        return;
    }
    default:
        fail("an unexpected DOS function");
    }
}

void take_line() {
    if (current->passing && !seen->lines.empty()) pass_lines(channel, is_time_change, literal("1.1.110"));
    seen->kept.push_back(std::string(reinterpret_cast<const char*>(kept_text().bytes), kept_text().length));
    Text line = keep_text(read_line(channel));
    check(line.length <= line_max_length, "a line longer than the longest");
    std::string bytes(reinterpret_cast<const char*>(line.bytes), line.length);
    check(bytes.find('\0') == std::string::npos, "a NUL byte in a line");
    seen->lines.push_back(bytes);
}

void record_error() {
    seen->error = error_code();
    end_run(exit_failed);
}

// As the scan reads: a line, the end test, until it says so; then one more
// line, which must raise 62.
Outcome run_program(const Script& s) {
    static Outcome outcome;
    outcome = Outcome{};
    current = &s;
    seen = &outcome;
    position = 0;
    fake::reset();
    fake::set_handler(answer);
    clear_errors(record_error);
    forget_files();
    set_error_trap(record_error);
    fake::run_program([&] {
        open_for_input(literal("SYS$LOG.ERR"), channel);
        do {
            take_line();
            if (s.double_end_test && !at_end(channel)) continue;
        } while (!at_end(channel));
        take_line();
        end_run(exit_done);
        return 0;
    });
    return outcome;
}

// ---------------------------------------------------------------- the reference

struct Reference {
    const Script& s;
    Outcome outcome;
    std::string data;   // what the reads handed out so far
    bool ended = false;  // a read met the physical end, or a Ctrl-Z was taken
    size_t next = 0;     // the next byte to take
    uint16_t block;

    explicit Reference(const Script& script) : s(script), block(s.device ? 1 : input_block_size) {}

    // The byte at next, reading a block when none is left; -1 when the data
    // has ended. Throws the error number of a failed read.
    int peek() {
        if (ended) return -1;
        if (next == data.size()) {
            size_t number = outcome.reads.size();
            outcome.reads.push_back(block);
            if (s.failing && number == s.failing_read) {
                if (s.device) throw 57;
                throw (s.extended_error == 0x20 || s.extended_error == 0x21) ? 70 : 75;
            }
            uint16_t n = served(s, number, block, s.file.size() - data.size());
            if (n == 0) {
                ended = true;
                return -1;
            }
            data.append(s.file, data.size(), n);
        }
        uint8_t byte = static_cast<uint8_t>(data[next]);
        if (byte == end_of_file_mark && !s.device) {
            ended = true;
            return -1;
        }
        return byte;
    }
    int take() {
        int byte = peek();
        if (byte >= 0) ++next;
        return byte;
    }

    void add(std::string& line, int byte) {
        if (line.size() == line_max_length) throw 5;
        line += static_cast<char>(byte);
    }

    void line() {
        int byte = take();
        if (byte < 0) throw 62;
        std::string line;
        for (; byte >= 0; byte = take()) {
            if (byte == '\r') {
                if (peek() == '\n') ++next;
                break;
            }
            if (byte == 0) continue;
            if (byte == '\n') {
                while (byte == '\n') {
                    add(line, byte);
                    byte = take();
                }
                if (byte > 0) add(line, byte);
                if (byte < 0) break;
                continue;
            }
            add(line, byte);
        }
        outcome.kept.push_back(outcome.lines.empty() ? "" : outcome.lines.back());
        outcome.lines.push_back(line);
    }

    bool end_test() { return peek() < 0; }

    Outcome run() {
        try {
            do {
                line();
                if (s.double_end_test && !end_test()) continue;
            } while (!end_test());
            line();
        } catch (int error) {
            outcome.error = error;
        }
        return outcome;
    }
};


// The time changes of an outcome, each with the text kept when it was read.
std::vector<std::string> time_changes(const Outcome& o) {
    std::vector<std::string> changes;
    for (size_t i = 0; i < o.lines.size(); ++i) {
        const std::string& line = o.lines[i];
        if (is_time_change(Text{reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint16_t>(line.size())}))
            changes.push_back(o.kept[i] + '\n' + line);
    }
    return changes;
}

const Script* script;

void check_run() {
    const Script& s = *script;
    Outcome got = run_program(s);
    Outcome want = Reference(s).run();
    check(got.error != 0, "the read after the end test said so raised no error");
    check(got.error == want.error, "the error differs from the plain reader's");
    if (s.passing) {
        check(time_changes(got) == time_changes(want), "the time changes differ from the plain reader's");
        // The end test after a line passed was the plain reader's: the last
        // line was read, and the read after it raised 62.
        if (want.error == error_past_end && !want.lines.empty())
            check(!got.lines.empty() && got.lines.back() == want.lines.back(), "the last line was passed");
    } else {
        check(got.lines == want.lines, "the lines differ from the plain reader's");
    }
    check(got.reads == want.reads, "the read requests differ from the plain reader's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script s = script_of(data, size);
    script = &s;
    for_each_vector_width(check_run);
    return 0;
}
