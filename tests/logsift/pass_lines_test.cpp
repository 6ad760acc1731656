// The fast path of the line reader passes only lines that the caller's test
// refuses: whatever the test, and whatever lead the caller tells it every
// such line begins with, every line it takes reaches read_line, with the
// line before it kept. Built with the fake's facts (a word at a time) and
// with Linux's (whole chunks by vectors).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "line_reader.h"
#include "scan.h"
#include "scan_model.h"

namespace {

using namespace std::string_literals;
using Taken = std::vector<std::pair<std::string, std::string>>;  // the line before, the line

constexpr uint8_t channel = 1;

bool begins_with(Text line, const char* lead) {
    std::string text = harness::str(line);
    return text.compare(0, std::char_traits<char>::length(lead), lead) == 0;
}

// Reads as the scan does, with pass_lines ahead of each read.
Taken taken_by_reader(const std::string& log, LineTest wanted, const char* lead) {
    machine::Setup setup;
    setup.log.bytes = log;
    machine::install(setup);
    static Taken taken;
    static LineTest test;
    static Text lead_text;
    taken.clear();
    test = wanted;
    lead_text = Text{reinterpret_cast<const uint8_t*>(lead), static_cast<uint16_t>(std::char_traits<char>::length(lead))};
    harness::Outcome o = harness::run([] {
        open_for_input(literal("SYS$LOG.ERR"), channel);
        keep_text(read_line(channel));
        for (;;) {
            pass_lines(channel, test, lead_text);
            Text line = read_line(channel);
            if (test(line)) taken.emplace_back(harness::str(kept_text()), harness::str(line));
            keep_text(line);
            if (at_end(channel)) break;
        }
    });
    EXPECT_EQ(o.error, 0);
    return taken;
}

Taken taken_by_model(const std::string& log, LineTest wanted) {
    std::vector<std::string> lines = scan_model::lines_of(log);
    Taken taken;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (wanted(Text{reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint16_t>(line.size())}))
            taken.emplace_back(lines[i - 1], line);
    }
    return taken;
}

// Lines of every shape the fast path meets or hands on: plain lines, near
// misses, lines of other kinds of entry, empty lines, LF and NUL inside a
// line, lone CR ends, a last line without an end.
const std::string shapes =
    "first\r\n1.1.110 changed\r\n1.1.11\r\n1.\r\n1\r\n\r\n 1.1.110 indented\r\n2.2.220 another kind\r\n"
    "1.1.110\r\n\tx\r\na\nb\r\n1.1\0.110 split by a NUL\r\n\r\n2.2.220\r1.1.110 after a CR\rx\r\n"
    "2.2.220 last, no end"s;

// A server's log as it mostly is: runs of plain lines, CR LF or a lone CR,
// of a few to some thousand bytes, a line of the rule's kind now and then,
// its lead's bytes inside other lines, and rarely a byte of another shape.
std::string plain_log(uint32_t seed, size_t size) {
    uint32_t state = seed * 2654435761u + 7;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    const std::string odd[] = {"\0"s, "\n", "\x1a", "\t", "\x1f", "\xff", "1.", "1.1", "\r\n\n"};
    std::string log;
    while (log.size() < size) {
        uint32_t start = next(40);
        if (start == 0) log += "1.1.110";
        else if (start == 1) log += "2.2.220";
        else if (start == 2) log += "1.1.11";
        uint32_t kind = next(100);
        size_t length = kind < 80 ? next(80) : kind < 97 ? 80 + next(400) : 3000 + next(6000);
        for (size_t i = 0; i < length; ++i) {
            if (next(3000) == 0) log += odd[next(sizeof odd / sizeof *odd)];
            else log += static_cast<char>(' ' + next(95));
        }
        log += next(10) ? "\r\n" : "\r";
    }
    return log;
}

TEST(PassLines, NeverPassesALineTheTestTakes) {
    const struct {
        const char* what;
        LineTest wanted;
        const char* lead;  // every line the test takes begins with it
    } tests[] = {
        {"the scan's own rule", is_time_change, "1.1.110"},
        {"the scan's own rule, told no lead", is_time_change, ""},
        {"the scan's own rule, told a lead of one byte", is_time_change, "1"},
        {"a second kind of entry beside it", [](Text l) { return is_time_change(l) || begins_with(l, "2.2.220"); },
         ""},
        {"a kind that shares no first byte", [](Text l) { return begins_with(l, "2.2.220"); }, "2.2.220"},
        {"empty lines", [](Text l) { return l.length == 0; }, ""},
        {"lines that end in x", [](Text l) { return l.length > 0 && l.bytes[l.length - 1] == 'x'; }, ""},
        {"every line", [](Text) { return true; }, ""},
        {"no line", [](Text) { return false; }, ""},
        {"no line, told a lead", [](Text) { return false; }, "1.1.110"},
    };
    std::vector<std::string> logs = {shapes};
    for (uint32_t seed = 1; seed <= 3; ++seed) logs.push_back(scan_model::mixed_log(seed, 20000) + shapes);
    for (uint32_t seed = 1; seed <= 3; ++seed) logs.push_back(plain_log(seed, 200000) + shapes);
    for (const auto& t : tests) {
        for (size_t i = 0; i < logs.size(); ++i)
            EXPECT_EQ(taken_by_reader(logs[i], t.wanted, t.lead), taken_by_model(logs[i], t.wanted))
                << t.what << ", log " << i;
    }
}

// Every ending a log may have, with its last line end at every byte of two
// of the widest chunks from wherever a pass begins, at the start of the file
// and across a read's edge: the end test after the last line passed must be
// the one read_line and at_end would make, or the scan loses its count.
TEST(PassLines, EveryEndingWhereverTheLastLineEnds) {
    const std::string hole(300, '\0');
    const struct {
        const char* what;
        std::string ending;
    } endings[] = {
        {"CR LF 1Ah", "\r\n\x1a"},
        {"CR 1Ah", "\r\x1a"},
        {"1Ah alone", "\x1a"},
        {"CR LF, no end mark", "\r\n"},
        {"CR, no end mark", "\r"},
        {"no line end, no end mark", ""},
        {"NULs, then 1Ah", "\r\n\0\0\x1a"},
        {"a hole of NULs, then 1Ah", "\r\n" + hole + "\x1a"},
        {"a hole of NULs to the end", "\r\n" + hole},
    };
    // The file's start, and plain lines up to a few chunks before a read's edge.
    const std::string head = "h\r\n1.1.110 x\r\nb\r\n";
    std::string to_edge = head;
    while (to_edge.size() < input_block_size - 300) to_edge += "3-14-95 9:00:00 am:    SERVER-3.12-1\r\n";
    const std::string starts[] = {head, head + "a plain line\r\nand one more\r\n", to_edge};
    constexpr size_t widest_chunk = 128;  // four of AVX2's 32-byte vectors
    for (const auto& e : endings) {
        for (const std::string& start : starts) {
            for (size_t n = 0; n < 2 * widest_chunk + 4; ++n) {
                std::string log = start + std::string(n, 'x') + e.ending;
                Taken got = taken_by_reader(log, is_time_change, "1.1.110");
                ASSERT_EQ(got, taken_by_model(log, is_time_change))
                    << e.what << ", a last line of " << n << " bytes behind " << start.size();
                ASSERT_FALSE(testing::Test::HasFailure()) << e.what << ", a last line of " << n << " bytes behind "
                                                          << start.size();
            }
        }
    }
}

}  // namespace
