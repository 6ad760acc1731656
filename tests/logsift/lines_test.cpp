// Cutting the log into lines: line ends, NUL and Ctrl-Z bytes, the end
// test, block reads and the longest line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "line_reader.h"
#include "scan_model.h"

namespace {

using namespace std::string_literals;

// The channel the tests open the log on; ChannelsMustBeOpen uses 2 as a number that has no open
// file.
constexpr uint8_t channel = 1;

constexpr size_t longest_line = 32766;  // the longest line, as the manual page states it
constexpr size_t block = input_block_size;  // what a read of a disk file asks for

// What one run left behind: the lines read before it ended, and the error the trap recorded, 0
// when none. A failing run keeps its earlier lines, so a test can tell which line raised the
// error.
struct Reading {
    std::vector<std::string> lines;
    int error;
};

// Reads as the scan does: a line, then the end test, until it is true.
Reading read_all(const machine::Setup& setup) {
    machine::install(setup);
    // Static, so the body reaches it without a capture; it keeps its contents from one call to the
    // next, which is why it is cleared before each run.
    static std::vector<std::string> lines;
    lines.clear();
    harness::Outcome o = harness::run([] {
        open_for_input(literal("SYS$LOG.ERR"), channel);
        // The line is read before the end is tested, so an empty file, or one that begins with
        // Ctrl-Z, raises error_past_end instead of giving zero lines and no error. The bytes are
        // copied into a std::string before the next read.
        do lines.push_back(harness::str(keep_text(read_line(channel))));
        while (!at_end(channel));
    });
    return Reading{lines, o.error};
}

// Shorthand for a disk file with these bytes, everything else in the setup at its default.
Reading read_all(const std::string& bytes) {
    machine::Setup setup;
    setup.log.bytes = bytes;
    return read_all(setup);
}

struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    int error;
};

TEST(ReadLine, LineRules) {
    // The s suffix keeps the NUL bytes inside a literal; as a plain C string, "a\0b" would stop
    // after the a. Literals are split after \x1a where a letter that is also a hex digit follows,
    // or the escape would swallow it. On LF runs: in "a\n\n\n\rb\rc" the first CR follows the run
    // and is data, the second ends the line; in "a\n\0\rb\r\n" the NUL is the byte after the run
    // and is dropped, so the CR ends the line "a\n".
    const LineCase cases[] = {
        {"CR LF ends lines", "one\r\ntwo\r\n"s, {"one", "two"}, 0},
        {"a lone CR ends a line, the next byte begins the next", "one\rtwo\r"s, {"one", "two"}, 0},
        {"CR CR LF: a line, then an empty one", "a\r\r\nb"s, {"a", "", "b"}, 0},
        {"CR LF CR LF: two empty lines", "\r\n\r\n"s, {"", ""}, 0},
        {"an empty line after the last is one more line", "a\r\n\r\n"s, {"a", ""}, 0},
        {"a last line without line end", "a\r\nlast"s, {"a", "last"}, 0},
        {"LF inside a line is data", "a\nb\r\n"s, {"a\nb"}, 0},
        {"a CR right after LF is data", "a\n\rb\r\n"s, {"a\n\rb"}, 0},
        {"every LF of a run, then the byte after it", "a\n\n\n\rb\rc"s, {"a\n\n\n\rb", "c"}, 0},
        {"a NUL after an LF run is dropped", "a\n\0\rb\r\n"s, {"a\n", "b"}, 0},
        {"lines ending with LF alone are one line", "a\nb\nc\n"s, {"a\nb\nc\n"}, 0},
        {"an LF at the physical end", "a\n"s, {"a\n"}, 0},
        {"NUL bytes vanish", "a\0b\0\r\n\0\0\r\n"s, {"ab", ""}, 0},
        {"Ctrl-Z first: no line", "\x1a" "a\r\n"s, {}, error_past_end},
        {"Ctrl-Z in the middle ends the data", "a\r\nb\x1a" "c\r\nd\r\n"s, {"a", "b"}, 0},
        {"Ctrl-Z after the last line end", "a\r\nb\r\n\x1a"s, {"a", "b"}, 0},
        {"Ctrl-Z after a CR is not looked at as LF", "a\r\x1a\n"s, {"a"}, 0},
        {"Ctrl-Z inside an LF run", "a\n\x1a\n"s, {"a\n"}, 0},
        {"an empty file has no line", ""s, {}, error_past_end},
        {"bytes 80h-FFh and controls are data", "\xff\x01\t\x1b\r\n"s, {"\xff\x01\t\x1b"}, 0},
    };
    for (const LineCase& c : cases) {
        Reading r = read_all(c.bytes);
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

TEST(ReadLine, ReadsPastTheEndRaise62) {
    machine::Setup setup;
    setup.log.bytes = "only\r\n";
    machine::install(setup);
    static std::string first;
    harness::Outcome o = harness::run([] {
        open_for_input(literal("SYS$LOG.ERR"), channel);
        first = harness::str(read_line(channel));
        // No at_end comes between the two reads, so read_line has to meet the end by itself and
        // raise the error.
        read_line(channel);
    });
    EXPECT_EQ(first, "only");
    EXPECT_EQ(o.error, error_past_end);
}

TEST(AtEnd, TrueAtOnceForAnEmptyFileAndStaysTrue) {
    // The default setup has a log that is present but empty: the open succeeds, and the first read
    // request is the one that meets the end.
    machine::install(machine::Setup{});
    static std::vector<bool> answers;
    answers.clear();
    harness::run([] {
        open_for_input(literal("SYS$LOG.ERR"), channel);
        answers.push_back(at_end(channel));
        answers.push_back(at_end(channel));
    });
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(machine::state().read_sizes.size(), 1u) << "the end, once met, is not asked again";
}

TEST(AtEnd, LooksAheadWithoutLosingTheByte) {
    machine::Setup setup;
    setup.log.bytes = "a\rb";
    machine::install(setup);
    static std::vector<std::string> seen;
    seen.clear();
    harness::run([] {
        open_for_input(literal("SYS$LOG.ERR"), channel);
        // Three tests in a row before any read: if looking ahead consumed a byte, the "a" would be
        // lost. After "a\r" the byte looked at is the "b", which must still begin the next line.
        for (int i = 0; i < 3; ++i) at_end(channel);
        seen.push_back(harness::str(keep_text(read_line(channel))));
        seen.push_back(at_end(channel) ? "end" : "more");
        seen.push_back(harness::str(keep_text(read_line(channel))));
        seen.push_back(at_end(channel) ? "end" : "more");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "more", "b", "end"}));
}

// Disk files are read in blocks of the platform's size (DOS's 512 bytes,
// or Linux's 32 KiB); a line end, a Ctrl-Z or a line may lie across the
// boundary. A line of one byte comes first, so that the next one, which
// runs up to the boundary, keeps the longest a line may be.
TEST(ReadLine, BlockBoundaries) {
    // With "w\r\n" in front, x ends one byte short of the block: 3 + 508 = 511 for 512-byte
    // blocks, so the CR at offset 511 is the block's last byte. The "wwww\r\n" case is three bytes
    // longer in front and cuts three from x, which puts the first LF there instead.
    const std::string x(block - 4, 'x'), x200(block - 200, 'x'), y(1400, 'y');
    const LineCase cases[] = {
        {"CR last in a block, LF first in the next", "w\r\n" + x + "\r\nb\r\n", {"w", x, "b"}, 0},
        {"CR last in a block, text next", "w\r\n" + x + "\rb", {"w", x, "b"}, 0},
        {"LF run across the boundary", "wwww\r\n" + x.substr(3) + "\n\nc\r\n", {"wwww", x.substr(3) + "\n\nc"}, 0},
        {"Ctrl-Z first in the second block", "w\r\n" + x + "\r" "\x1a" "more", {"w", x}, 0},
        {"a line across the boundaries", "w\r\n" + x200 + "\r\n" + y + "\r\n", {"w", x200, y}, 0},
        {"exactly one block ending in CR LF", "w\r\n" + std::string(block - 5, 'z') + "\r\n",
         {"w", std::string(block - 5, 'z')}, 0},
    };
    for (const LineCase& c : cases) {
        Reading r = read_all(c.bytes);
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        // The state still belongs to this case until the next install. These are the sizes asked
        // for, not the bytes delivered, so a short last block counts as a full request.
        for (uint16_t size : machine::state().read_sizes) EXPECT_EQ(size, block) << c.what;
    }
}

// A server that crashed leaves holes of NULs in its log: they vanish as
// single NULs do, wherever the blocks begin and end around them.
TEST(ReadLine, RunsOfNulsAcrossBlocks) {
    // The names give the lengths for 512-byte blocks. x510 and its CR LF fill a block exactly, so
    // the NULs begin the next one; "a\r\n", x505 and two LFs take 510 bytes, so the NULs start two
    // bytes before the boundary.
    const std::string x510(block - 2, 'x'), x505(block - 7, 'x');
    auto nuls = [](size_t n) { return std::string(n, '\0'); };
    // A NUL vanishes from the text but still counts as a byte that is there: NULs up to the end of
    // the file or a Ctrl-Z give one more, empty line. Between CR and LF they also part the pair,
    // so the LF becomes data of the next line.
    const LineCase cases[] = {
        {"a run across several blocks", "a\r\n" + nuls(4 * block) + "b\r\n", {"a", "b"}, 0},
        {"a run to a block's end, the CR first in the next", "a\r\n" + nuls(block - 3) + "\r\nb", {"a", "", "b"}, 0},
        {"a run that begins a block", x510 + "\r\n" + nuls(600) + "b\r\n", {x510, "b"}, 0},
        {"text, a run across a boundary, text", "a\r\ntext" + nuls(2 * block) + "more\r\n", {"a", "textmore"}, 0},
        {"a line of only NULs is empty", "a\r\n" + nuls(block + 188) + "\r\nb\r\n", {"a", "", "b"}, 0},
        {"a run to the end of the file", "a\r\n" + nuls(3 * block), {"a", ""}, 0},
        {"a run up to a Ctrl-Z", "a\r\n" + nuls(block + 288) + "\x1a" "more\r\n", {"a", ""}, 0},
        {"a run after an LF run", "a\r\n" + x505 + "\n\n" + nuls(600) + "b\r\n", {"a", x505 + "\n\nb"}, 0},
        {"a run between CR and LF", "a\r" + nuls(block + 88) + "\nb\r\n", {"a", "\nb"}, 0},
        {"a file of NULs is one empty line", nuls(6 * block), {""}, 0},
    };
    for (const LineCase& c : cases) {
        Reading r = read_all(c.bytes);
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        // The plain model must give the same lines as those written out by hand above.
        EXPECT_EQ(r.lines, scan_model::lines_of(c.bytes)) << c.what << ": the plain model";
    }
    machine::Setup device;
    device.log.device = true;
    device.log.bytes = "a\r\n" + nuls(50) + "b\r\n";
    EXPECT_EQ(read_all(device).lines, (std::vector<std::string>{"a", "b"})) << "a device, a byte per read";
}

TEST(ReadLine, RunsOfNulsAtTheLongestLine) {
    // Two halves of 16383 make exactly 32766 bytes of text, although the line takes 3000 more in
    // the file.
    const std::string half(longest_line / 2, 'x'), longest(longest_line, 'x');
    const std::string hole(3000, '\0');
    Reading inside = read_all("a\r\n" + half + hole + half + "\r\nb");
    EXPECT_EQ(inside.error, 0);
    EXPECT_EQ(inside.lines, (std::vector<std::string>{"a", half + half, "b"}));

    Reading before_the_end = read_all(longest + hole + "\r\nb");
    EXPECT_EQ(before_the_end.error, 0);
    EXPECT_EQ(before_the_end.lines, (std::vector<std::string>{longest, "b"}));

    // The line is already full when the hole begins; the NULs pass, and the y behind them is the
    // byte too many.
    Reading one_more = read_all("a\r\n" + longest + hole + "y\r\nb");
    EXPECT_EQ(one_more.error, error_line_too_long);
    EXPECT_EQ(one_more.lines, (std::vector<std::string>{"a"}));
}

TEST(ReadLine, NothingIsReadAfterCtrlZ) {
    // The first block ends on the CR, so the LF, the line "a" and the Ctrl-Z lie in the second.
    // The four blocks of b behind them must never be asked for.
    std::string bytes = "w\r\n" + std::string(block - 4, 'x') + "\r\na\r\n\x1a" + std::string(4 * block, 'b');
    Reading r = read_all(bytes);
    EXPECT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(machine::state().read_sizes.size(), 2u) << "the block holding the Ctrl-Z is the last one read";
}

TEST(ReadLine, LongestLine) {
    const std::string longest(longest_line, 'x');
    Reading ok = read_all("a\r\n" + longest + "\r\nb");
    EXPECT_EQ(ok.error, 0);
    ASSERT_EQ(ok.lines.size(), 3u);
    EXPECT_EQ(ok.lines[1], longest);

    Reading too_long = read_all("a\r\n" + longest + "x\r\nb");
    EXPECT_EQ(too_long.error, error_line_too_long);
    EXPECT_EQ(too_long.lines, (std::vector<std::string>{"a"}));

    // NUL bytes take no room, and LF bytes do.
    EXPECT_EQ(read_all(longest + "\0\0"s + "\r\n").error, 0);
    // 32765 x and two LFs make 32767 bytes of data, one over the limit.
    EXPECT_EQ(read_all(std::string(longest_line - 1, 'x') + "\n\n").error, error_line_too_long);
}

TEST(ReadLine, ACharacterDeviceIsReadAByteAtATimeInRawMode) {
    machine::Setup setup;
    setup.log.device = true;
    setup.log.bytes = "a\x1a" "b\r\nc";
    Reading r = read_all(setup);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"a\x1a" "b", "c"})) << "Ctrl-Z is data on a device";
    for (uint16_t size : machine::state().read_sizes) EXPECT_EQ(size, 1);
    ASSERT_EQ(machine::state().raw_mode.size(), 1u);
    EXPECT_EQ(machine::state().raw_mode[0], 0x00E0) << "raw bit added, DH zero";
}

TEST(ReadLine, ChannelsMustBeOpen) {
    machine::Setup setup;
    setup.log.bytes = "a\r\nb\r\n";
    // The bodies are plain function pointers, so the lambdas can capture nothing.
    struct Misuse {
        void (*body)();
        int error;
    } cases[] = {
        {[] { read_line(channel); }, error_bad_channel},
        {[] { at_end(channel); }, error_bad_channel},
        {[] {
             open_for_input(literal("SYS$LOG.ERR"), channel);
             read_line(2);
         },
         error_bad_channel},
        {[] {
             open_for_input(literal("SYS$LOG.ERR"), channel);
             // Channel 2 is unused, yet this open is refused because channel 1 is still open.
             open_for_input(literal("SYS$LOG.ERR"), 2);
         },
         error_channel_open},
    };
    for (const Misuse& m : cases) {
        machine::install(setup);
        EXPECT_EQ(harness::run(m.body).error, m.error);
    }
}

}  // namespace
