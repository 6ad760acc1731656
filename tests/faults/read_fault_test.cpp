// Reads that fail part way: the log (logsift ends with its error line, and
// every entry that it had read is on standard output), and the workstation
// file (the run ends with the workstation's code, its output so far shown).
#include <gtest/gtest.h>

#include <cerrno>

#include "child.h"
#include "faults.h"
#include "fixtures.h"
#include "scenarios.h"

namespace {

namespace cs = clockpush_scenarios;

constexpr long block = 32768;  // logsift's reads on Linux

struct LogRun {
    faults::TempDir temp;
    std::string dir = temp.path, log_path;
    faults::Spawn spawn;
};

LogRun log_run(const std::string& log) {
    LogRun r;
    r.log_path = r.dir + "/SYS$LOG.ERR";
    support::write_file(r.dir + "/ws.netsim", fixtures::workstation());
    support::write_file(r.log_path, log);
    r.spawn = {faults::logsift_exe, {}, {{"NETSIM", r.dir + "/ws.netsim"}}, r.dir};
    return r;
}

// What logsift shows of a log of faults::many_entries when a read fails at
// offset: the header, then each entry whose line end came in the blocks it
// got (a failing read takes its whole block with it).
std::string shown_before(const std::string& log, long offset) {
    size_t got = static_cast<size_t>(offset / block * block);
    std::string out = fixtures::header();
    for (size_t at = 0;;) {
        size_t first_end = log.find("\r\n", at);
        size_t second_end = log.find("\r\n", first_end + 2);
        if (second_end == std::string::npos || second_end + 1 >= got) return out;
        out += log.substr(at, first_end - at) + "\n" + log.substr(first_end + 2, second_end - first_end - 2) + "\n\n";
        at = second_end + 2;
    }
}

TEST(ReadFault, LogFailingPartWayEndsWithTheErrorAndKeepsWhatWasShown) {
    struct Case {
        const char* name;
        long offset;
        int error;
        std::string what;
        size_t at_least;  // bytes of output before the fault
    };
    const Case cases[] = {
        {"the first read", 0, EIO, "device or network failure (error 57)", fixtures::header().size()},
        {"the second block", block, EIO, "device or network failure (error 57)", 30000},
        {"inside a block", 3 * block + 5000, EIO, "device or network failure (error 57)", 90000},
        {"past a full output buffer", 5 * block, EIO, "device or network failure (error 57)", 65536},
        {"a network read timing out", 2 * block, ETIMEDOUT, "device or network failure (error 57)", 60000},
        {"access taken away", 2 * block, EACCES, "access denied (error 75)", 60000},
    };
    const std::string log = faults::many_entries(3000);
    ASSERT_GT(log.size(), static_cast<size_t>(6 * block));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogRun run = log_run(log);
        auto fault = faults::fault_env(run.log_path, "read", c.error, c.offset);
        run.spawn.env.insert(run.spawn.env.end(), fault.begin(), fault.end());
        support::RunResult r = faults::run(run.spawn);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, fixtures::error_line(c.what));
        EXPECT_EQ(r.out, shown_before(log, c.offset));
        EXPECT_GE(r.out.size(), c.at_least);
    }
}

// The workstation file is read at the start and again for every shell
// request; a read that fails ends the run there.
TEST(ReadFault, WorkstationFileFailingEndsTheRunWithItsCode) {
    struct Case {
        const char* name;
        long reads_through;     // each whole read of the file takes two calls
        const char* requests;  // what the file then records
    };
    const Case cases[] = {
        {"at the first shell request", 2, nullptr},
        {"at the fourth", 8, "E3:46 F0:01 E3:11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        faults::TempDir temp;
        std::string path = temp.path + "/ws.netsim";
        support::write_file(path, cs::fs1(cs::behind));
        faults::Spawn spawn{faults::clockpush_exe, {}, faults::fault_env(path, "read", EIO, 0, c.reads_through)};
        spawn.env.push_back({"NETSIM", path});
        support::RunResult r = faults::run(spawn);
        EXPECT_EQ(r.code, 8);
        EXPECT_EQ(r.err, "clockpush: " + path + ": cannot read the workstation file: Input/output error\n");
        EXPECT_EQ(r.out, cs::banner);  // printed before the fault, and not lost
        auto ws = faults::parsed(support::read_file(path));
        ASSERT_TRUE(ws);
        EXPECT_EQ(ws->sets, 0u);
        std::string text = support::read_file(path);
        if (c.requests) EXPECT_NE(text.find(std::string("requests = ") + c.requests + "\n"), std::string::npos) << text;
        else EXPECT_EQ(text, cs::fs1(cs::behind));
    }
}

}  // namespace
