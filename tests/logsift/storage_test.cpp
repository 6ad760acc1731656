// The string storage: the limits of a line beside the kept line (the error
// is the one that a byte at a time would have met first), and the kept line
// and the line being read, which must stay whole wherever the reader moves
// them to make room for the next block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "line_reader.h"
#include "scan_model.h"

namespace {

using namespace std::string_literals;

struct LimitCase {
    const char* what;
    uint16_t kept;     // length of the kept text
    uint16_t so_far;   // bytes already in the line
    uint16_t adding;   // bytes of the run added next
    int error;
};

// The limits as the manual page states them, the same on every build.
constexpr uint16_t storage = 40000;
constexpr uint16_t longest = 32766;
static_assert(string_storage_size == storage && line_max_length == longest, "the stated limits");

const LimitCase limit_cases[] = {
    {"the longest line", 0, 0, 32766, 0},
    {"one byte more", 0, 0, 32767, error_line_too_long},
    {"one byte more, in a second run", 0, 30000, 2767, error_line_too_long},
    {"the longest line beside a kept text that fills the storage with it", 7234, 0, 32766, 0},
    {"storage full one byte before the line's limit", 7235, 0, 32766, error_out_of_string_space},
    {"both limits on the same byte: the length", 7234, 0, 32767, error_line_too_long},
    {"two lines of 20,000 bytes fill the storage", 20000, 0, 20000, 0},
    {"20,000 and 20,001 bytes: one past the storage", 20000, 0, 20001, error_out_of_string_space},
    {"a long kept text, the line in two runs up to the storage's end", 30000, 5000, 5000, 0},
    {"a long kept text, one byte past the storage in a second run", 30000, 5000, 5001, error_out_of_string_space},
    {"an empty run adds nothing", 39990, 10, 0, 0},
};

// Every way of reading a line asks this one test: the whole line at once
// (so_far 0), or run after run.
TEST(StringStorage, LimitsOfALineBuiltFromRuns) {
    for (const LimitCase& c : limit_cases) {
        int error = line_room_error(c.kept, 0, c.so_far);
        if (!error) error = line_room_error(c.kept, c.so_far, c.adding);
        EXPECT_EQ(error, c.error) << c.what;
    }
}

struct Read {
    std::vector<std::string> lines;
    std::vector<std::string> kept_before;  // kept_text as each line was read
    int error;
};

// Reads as the scan does, and notes what the kept text held when each line
// had been read: the line before it.
Read read_all(const std::string& bytes) {
    machine::Setup setup;
    setup.log.bytes = bytes;
    machine::install(setup);
    static Read r;
    r = Read{};
    r.error = harness::run([] {
        open_for_input(literal("SYS$LOG.ERR"), 1);
        do {
            Text line = read_line(1);
            r.kept_before.push_back(harness::str(kept_text()));
            r.lines.push_back(harness::str(keep_text(line)));
        } while (!at_end(1));
    }).error;
    return r;
}

// The limits where the reader meets them: beside a kept line, and in a run
// after a dropped NUL.
TEST(StringStorage, ALineAtItsLimitsBesideTheKeptLine) {
    const std::string k(20000, 'k'), b(20000, 'b');
    const std::string kept_short = "k";
    const struct {
        const char* what;
        std::string kept;
        std::string log;  // after the kept line
        std::vector<std::string> lines;
        int error;
    } cases[] = {
        {"the longest line beside a short kept line", kept_short, std::string(32766, 'b') + "\r\n",
         {kept_short, std::string(32766, 'b')}, 0},
        {"one byte more, in a run after a NUL", kept_short, std::string(30000, 'b') + "\0"s + std::string(2767, 'b') +
         "\r\n", {kept_short}, error_line_too_long},
        {"20,000 bytes beside 20,000: the storage full", k, b + "\r\n", {k, b}, 0},
        {"the same in two runs around a NUL", k, b.substr(0, 12345) + "\0"s + b.substr(12345) + "\r\n", {k, b}, 0},
        {"20,001 bytes beside 20,000", k, b + "b\r\n", {k}, error_out_of_string_space},
        {"one byte past the storage, in a run after a NUL", k, b + "\0"s + "b\r\n", {k}, error_out_of_string_space},
    };
    for (const auto& c : cases) {
        Read r = read_all(c.kept + "\r\n" + c.log);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.lines, c.lines) << c.what;
        if (r.kept_before.size() == 2) EXPECT_EQ(r.kept_before[1], c.kept) << c.what;
    }
}

// The storage and the data read ahead share the reader's room: when it is
// used up, the kept line and the line being read move to make room for the
// next block. Wherever that falls, in the kept line, in a line pieced
// together around dropped NULs, at an LF run or a line end, both come out
// whole.
TEST(StringStorage, TheKeptLineAndTheLineBeingReadOutliveEveryMove) {
    const std::string tail = "the kept line, of some length\r\n"
                             "first piece\0second\0\0piece\n\n\rthird piece, \0the end\r\n"s
                             "1.1.110 after it\r\n";
    // Lines of the filler end on every offset, so that the parts of the tail
    // fall on every place where the reader runs out of room.
    for (size_t filler = storage - 1200; filler < storage + 100u; filler += 7) {
        std::string log;
        while (log.size() + 64 < filler) log += std::string(61, 'f') + "\r\n";
        log += std::string(filler - log.size() - 2, 'g') + "\r\n" + tail + tail;
        Read r = read_all(log);
        std::vector<std::string> expected = scan_model::lines_of(log);
        ASSERT_EQ(r.error, 0) << filler;
        ASSERT_EQ(r.lines, expected) << filler;
        for (size_t i = 1; i < expected.size(); ++i) ASSERT_EQ(r.kept_before[i], expected[i - 1]) << filler << " " << i;
    }
}

// A hole of NULs larger than all the room: the line around it, and the line
// kept before it, move while it is passed.
TEST(StringStorage, AHoleLargerThanTheRoom) {
    const std::string log = "the kept line\r\ntext" + std::string(3u * storage, '\0') + "more\r\nlast";
    Read r = read_all(log);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"the kept line", "textmore", "last"}));
    ASSERT_EQ(r.kept_before.size(), 3u);
    EXPECT_EQ(r.kept_before[1], "the kept line");
}

}  // namespace
