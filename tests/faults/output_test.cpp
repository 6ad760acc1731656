// Standard output that takes no bytes: a full device, a closed handle, a
// pipe whose reader has gone. logsift fails its run and tells it in its
// words with its error number, as its other errors; a reader gone ends it
// quietly, as SIGPIPE ends any filter, unless the parent ignored SIGPIPE,
// which makes it a write fault. clockpush keeps the exit code that tells
// what became of the server's clock and says the same line for lost output,
// nothing for a reader gone.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/wait.h>

#include "child.h"
#include "faults.h"
#include "fixtures.h"
#include "scenarios.h"

namespace {

using faults::Sink;
namespace cs = clockpush_scenarios;

struct SinkCase {
    Sink sink;
    const char* told;              // what the line says; null: a reader gone, nothing is told
    bool sigpipe_ignored = false;  // by the parent: a reader gone is then a device that failed
};
const SinkCase sinks[] = {
    {Sink::full, "disk full (error 61)"},
    {Sink::closed, "write fault (error 25)"},
    {Sink::broken_pipe, nullptr},
    {Sink::broken_pipe, "write fault (error 25)", true},
};

std::string sink_name(const SinkCase& s) {
    if (s.sigpipe_ignored) return "a reader gone, SIGPIPE ignored by the parent";
    return s.told ? s.told : "a reader gone";
}
std::vector<int> ignored(const SinkCase& s) { return s.sigpipe_ignored ? std::vector<int>{SIGPIPE} : std::vector<int>{}; }

bool ended_by_sigpipe(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE; }

struct LogsiftCase {
    const char* name;
    std::optional<std::string> log;  // none: no SYS$LOG.ERR
    const char* first = "";          // told on standard error ahead of the loss
};

TEST(LostOutput, LogsiftFailsItsRun) {
    const LogsiftCase cases[] = {
        // Everything fits the buffer: the loss shows at the commit before the exit.
        {"a short log", std::string("head\r\n1.1.110 Network time was changed by SUPERVISOR\r\n")},
        // The missing log is told on standard error too, before the loss shows.
        {"missing log, its message lost", std::nullopt, "logsift: SYS$LOG.ERR: file not found (error 53)\n"},
        // The buffer fills mid-run: the write request that flushes it meets the loss.
        {"more output than the buffer holds", faults::many_entries(2000)},
    };
    for (const LogsiftCase& c : cases)
        for (const SinkCase& s : sinks) {
            SCOPED_TRACE(std::string(c.name) + ", " + sink_name(s));
            faults::TempDir temp;
            const std::string& dir = temp.path;
            support::write_file(dir + "/ws.netsim", fixtures::workstation());
            if (c.log) support::write_file(dir + "/SYS$LOG.ERR", *c.log);
            faults::Child child({faults::logsift_exe, {}, {{"NETSIM", dir + "/ws.netsim"}}, dir, s.sink, false, ignored(s)});
            support::RunResult r = child.finish();
            if (s.told) {
                EXPECT_TRUE(WIFEXITED(child.status));
                EXPECT_EQ(r.code, 1);
                EXPECT_EQ(r.err, std::string(c.first) + "logsift: standard output: " + std::string(s.told) + "\n");
            } else {
                EXPECT_TRUE(ended_by_sigpipe(child.status)) << "status " << child.status;
                EXPECT_EQ(r.err, c.first);
            }
        }
}

// logsift | head -1 on a log of megabytes of output: the reader takes a
// line and goes; logsift stops there, saying nothing.
TEST(LostOutput, LogsiftEndsQuietlyWhenItsReaderGoes) {
    faults::TempDir temp;
    const std::string& dir = temp.path;
    support::write_file(dir + "/ws.netsim", fixtures::workstation());
    support::write_file(dir + "/SYS$LOG.ERR", faults::many_entries(20000));
    faults::Child child({faults::logsift_exe, {}, {{"NETSIM", dir + "/ws.netsim"}}, dir, Sink::pipe});
    EXPECT_EQ(child.read_until("\n").substr(0, 8), "logsift ");
    child.stop_reading();
    support::RunResult r = child.finish();
    EXPECT_TRUE(ended_by_sigpipe(child.status)) << "status " << child.status;
    EXPECT_EQ(r.err, "");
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
            SCOPED_TRACE(std::string(c.name) + ", " + sink_name(s));
            faults::TempDir temp;
            std::string path = temp.path + "/ws.netsim";
            support::write_file(path, c.workstation);
            faults::Spawn spawn{faults::clockpush_exe, c.args, {{"NETSIM", path}}, "", s.sink, true, ignored(s)};
            faults::Child child(spawn);
            child.type(c.keys);
            support::RunResult r = child.finish();
            EXPECT_TRUE(WIFEXITED(child.status));
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(r.err, c.prints && s.told ? "clockpush: standard output: " + std::string(s.told) + "\n" : "");
            auto ws = faults::parsed(support::read_file(path));
            ASSERT_TRUE(ws);
            EXPECT_EQ(ws->sets, c.sets);
        }
}

// A file-size limit (ulimit -f) on the file that standard output goes to:
// the write past it is refused as a full disk, and the run goes on to its
// end rather than being ended by SIGXFSZ. logsift fails its run; clockpush
// keeps its code.
TEST(LostOutput, FileSizeLimitIsAFullDisk) {
    struct Case {
        const char* name;
        std::string exe;
        int code;
    };
    const Case cases[] = {
        {"logsift", faults::logsift_exe, 1},
        {"clockpush", faults::clockpush_exe, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        faults::TempDir temp;
        const std::string ws = temp.path + "/ws.netsim", out = temp.path + "/out";
        // The workstation file stays below the limit: only the output meets it.
        support::write_file(ws, "shell = loaded\nserver_offset = -2\n");
        support::write_file(temp.path + "/SYS$LOG.ERR", faults::many_entries(20));
        faults::Spawn spawn{c.exe, {}, {{"NETSIM", ws}}, temp.path, Sink::file};
        spawn.out_file = out;
        spawn.file_size_limit = 200;
        faults::Child child(spawn);
        support::RunResult r = child.finish();
        EXPECT_TRUE(WIFEXITED(child.status)) << "status " << child.status;
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, std::string(c.name) + ": standard output: disk full (error 61)\n");
        EXPECT_EQ(support::read_file(out).size(), 200u);
    }
}

}  // namespace
