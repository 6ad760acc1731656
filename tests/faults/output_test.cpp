// Standard output that takes no bytes: a full device, a closed handle, a
// pipe whose reader has gone. logsift fails its run; clockpush keeps the
// exit code that tells what became of the server's clock. Both say on
// standard error what was lost.
#include <gtest/gtest.h>

#include <optional>

#include "child.h"
#include "faults.h"
#include "fixtures.h"
#include "scenarios.h"

namespace {

using faults::Sink;
namespace cs = clockpush_scenarios;

struct SinkCase {
    Sink sink;
    const char* reason;
};
const SinkCase sinks[] = {
    {Sink::full, "No space left on device"},
    {Sink::closed, "Bad file descriptor"},
    {Sink::broken_pipe, "Broken pipe"},
};

struct LogsiftCase {
    const char* name;
    std::optional<std::string> log;  // none: no SYS$LOG.ERR
    const char* lost_line;          // %: the reason
    int code;
};

std::string with_reason(std::string line, const char* reason) {
    size_t at = line.find('%');
    if (at != std::string::npos) line.replace(at, 1, reason);
    return line;
}

TEST(LostOutput, LogsiftFailsItsRun) {
    const LogsiftCase cases[] = {
        // Everything fits the buffer: the loss shows at the exit only.
        {"a short log", std::string("head\r\n1.1.110 Network time was changed by SUPERVISOR\r\n"),
         "logsift: standard output: %\n", 1},
        {"missing log, its message lost", std::nullopt, "logsift: standard output: %\n", 1},
        // The buffer fills mid-run: the next write is failed and logsift tells it.
        {"more output than the buffer holds", faults::many_entries(2000),
         "logsift: standard output: write fault (error 25)\n", 1},
    };
    for (const LogsiftCase& c : cases)
        for (const SinkCase& s : sinks) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.reason);
            std::string dir = support::make_temp_dir();
            support::write_file(dir + "/ws.netsim", fixtures::workstation());
            if (c.log) support::write_file(dir + "/SYS$LOG.ERR", *c.log);
            faults::Spawn spawn{faults::logsift_exe, {}, {{"NETSIM", dir + "/ws.netsim"}}, dir, s.sink};
            support::RunResult r = faults::run(spawn);
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(r.err, with_reason(c.lost_line, s.reason));
        }
}

struct ClockpushCase {
    const char* name;
    std::string workstation;
    std::vector<std::string> args;
    std::string keys;
    int code;
    uint32_t sets;  // after the run
    bool prints;    // false: nothing is written, so nothing is lost
};

TEST(LostOutput, ClockpushKeepsTheCodeOfTheTimeChange) {
    const ClockpushCase cases[] = {
        {"set made", cs::fs1(cs::behind), {}, "", 0, 1, true},
        {"no console rights", cs::fs1(cs::behind + "console_operator = no\n"), {}, "", 1, 1, true},
        {"no shell", cs::fs1(cs::behind, "absent"), {}, "", 2, 0, true},
        {"not logged in", cs::fs1(cs::behind + "access_level = 0\n"), {}, "", 3, 0, true},
        {"usage", cs::fs1(cs::behind), {"/x"}, "", 4, 0, true},
        // The warning goes out before the key read; the report after it is lost too.
        {"warning, then space", cs::fs1(cs::ahead), {"/b"}, " ", 0, 1, true},
        {"warning, another key", cs::fs1(cs::ahead), {"/b"}, "n", 2, 0, true},
        {"invisible", cs::fs1(cs::behind), {"/i"}, "", 0, 1, false},
    };
    for (const ClockpushCase& c : cases)
        for (const SinkCase& s : sinks) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.reason);
            std::string dir = support::make_temp_dir();
            std::string path = dir + "/ws.netsim";
            support::write_file(path, c.workstation);
            faults::Spawn spawn{faults::clockpush_exe, c.args, {{"NETSIM", path}}, "", s.sink, true};
            faults::Child child(spawn);
            child.type(c.keys);
            support::RunResult r = child.finish();
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(r.err, c.prints ? "clockpush: standard output: " + std::string(s.reason) + "\n" : "");
            auto ws = faults::parsed(support::read_file(path));
            ASSERT_TRUE(ws);
            EXPECT_EQ(ws->sets, c.sets);
        }
}

}  // namespace
