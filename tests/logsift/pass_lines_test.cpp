// The fast path of the line reader passes only lines that the caller's test
// refuses: whatever the test, every line it takes reaches read_line, with
// the line before it kept.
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
Taken taken_by_reader(const std::string& log, LineTest wanted) {
    machine::Setup setup;
    setup.log.bytes = log;
    machine::install(setup);
    static Taken taken;
    static LineTest test;
    taken.clear();
    test = wanted;
    harness::Outcome o = harness::run([] {
        open_for_input(literal("SYS$LOG.ERR"), channel);
        keep_text(read_line(channel));
        for (;;) {
            pass_lines(channel, test);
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

TEST(PassLines, NeverPassesALineTheTestTakes) {
    const struct {
        const char* what;
        LineTest wanted;
    } tests[] = {
        {"the scan's own rule", is_time_change},
        {"a second kind of entry beside it", [](Text l) { return is_time_change(l) || begins_with(l, "2.2.220"); }},
        {"a kind that shares no first byte", [](Text l) { return begins_with(l, "2.2.220"); }},
        {"empty lines", [](Text l) { return l.length == 0; }},
        {"lines that end in x", [](Text l) { return l.length > 0 && l.bytes[l.length - 1] == 'x'; }},
        {"every line", [](Text) { return true; }},
        {"no line", [](Text) { return false; }},
    };
    std::vector<std::string> logs = {shapes};
    for (uint32_t seed = 1; seed <= 3; ++seed) logs.push_back(scan_model::mixed_log(seed, 20000) + shapes);
    for (const auto& t : tests) {
        for (size_t i = 0; i < logs.size(); ++i)
            EXPECT_EQ(taken_by_reader(logs[i], t.wanted), taken_by_model(logs[i], t.wanted))
                << t.what << ", log " << i;
    }
}

}  // namespace
