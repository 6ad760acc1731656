// The Linux logsift run in a directory of its own, on the logs of the
// fixtures, with the PC's clock frozen by the workstation file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "fixtures.h"
#include "support.h"

namespace {

using fixtures::Kind;

// Builds a fresh directory for one case, runs logsift in it and hands back what the run printed
// and its exit code. It does not look at c.expected; comparing is left to the caller, which lets a
// case with an empty expectation be run too.
support::RunResult run_case(const fixtures::LogCase& c) {
    std::string dir = support::make_temp_dir();
    std::string log = dir + "/SYS$LOG.ERR";
    support::write_file(dir + "/pc.netsim", fixtures::workstation());
    support::RunOptions options;
    options.cwd = dir;
    options.env = {{"NETSIM", dir + "/pc.netsim"}};
    switch (c.kind) {
    case Kind::file: support::write_file(log, c.log); break;
    // The directory bears the log's own name, so the run finds something there that it cannot read
    // as a file.
    case Kind::directory: mkdir(log.c_str(), 0755); break;
    case Kind::unreadable:
        support::write_file(log, c.log);
        // The mode is taken away only after the bytes are written, and it hinders the run only
        // because that runs as another user.
        chmod(log.c_str(), 0);
        options.as_user = "nobody";  // the tests run as root, whom no mode keeps out
        break;
    // Nothing is laid out: the workstation file is all the run finds in its directory.
    case Kind::missing: break;
    }
    support::RunResult r = support::run(LOGSIFT_EXE, {}, options);
    // The output is already held in r, so the directory can go before any check is made, and a
    // failing check leaves nothing behind.
    std::system(("rm -rf '" + dir + "'").c_str());
    return r;
}

class LogsiftRun : public testing::TestWithParam<fixtures::LogCase> {};

// The outcome: standard output and error, the exit code.
TEST_P(LogsiftRun, Outcome) {
    const fixtures::LogCase& c = GetParam();
    support::RunResult r = run_case(c);
    EXPECT_EQ(r.out, c.expected.out);
    EXPECT_EQ(r.err, c.expected.err);
    EXPECT_EQ(r.code, c.expected.code);
}

INSTANTIATE_TEST_SUITE_P(Logs, LogsiftRun, testing::ValuesIn(fixtures::log_cases()), support::CaseName());

// Neither the /? nor the other name may change anything: the output must be that of the first
// fixture run without arguments. This relies on the first fixture being a log that ends with exit
// code 0.
TEST(LogsiftCommandLine, ArgumentsAreNotRead) {
    fixtures::LogCase c = fixtures::log_cases()[0];
    std::string dir = support::make_temp_dir();
    support::write_file(dir + "/SYS$LOG.ERR", c.log);
    support::write_file(dir + "/pc.netsim", fixtures::workstation());
    support::RunOptions options;
    options.cwd = dir;
    options.env = {{"NETSIM", dir + "/pc.netsim"}};
    support::RunResult r = support::run(LOGSIFT_EXE, {"/?", "other.log"}, options);
    std::system(("rm -rf '" + dir + "'").c_str());
    EXPECT_EQ(r.out, c.expected.out);
    EXPECT_EQ(r.code, 0);
}

// A log copied under another case is the log: DOS's names have none.
TEST(LogsiftLogName, FoundWhateverItsCase) {
    fixtures::LogCase c = fixtures::log_cases()[0];
    // Each spelling gets a directory of its own, so that the log is there under that one name
    // only.
    for (const char* name : {"sys$log.err", "Sys$Log.Err"}) {
        SCOPED_TRACE(name);
        std::string dir = support::make_temp_dir();
        support::write_file(dir + "/" + name, c.log);
        support::write_file(dir + "/pc.netsim", fixtures::workstation());
        support::RunOptions options;
        options.cwd = dir;
        options.env = {{"NETSIM", dir + "/pc.netsim"}};
        support::RunResult r = support::run(LOGSIFT_EXE, {}, options);
        std::system(("rm -rf '" + dir + "'").c_str());
        EXPECT_EQ(r.out, c.expected.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.code, 0);
    }
}

// Lines, line ends, NUL bytes and LF runs fall on the Linux build's block
// boundaries at many offsets; the printed lines must be the plain model's.
TEST(LogsiftLargeLog, AgreesWithThePlainModel) {
    // The expected result stays empty, since the answer is worked out below by the model from the
    // same bytes.
    fixtures::LogCase c{"large mixed log", Kind::file, scan_model::mixed_log(11, 3 << 20), {}};
    support::RunResult r = run_case(c);
    std::string expected = fixtures::header() + scan_model::scan_output(c.log, "\n");
    // With both ends given, mismatch stops at the end of the shorter text, so output that is
    // merely cut off reports its own length as the first differing byte.
    size_t differ = std::mismatch(r.out.begin(), r.out.end(), expected.begin(), expected.end()).first - r.out.begin();
    EXPECT_EQ(r.out.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which run to
    // megabytes; the offset tells where to look instead.
    EXPECT_TRUE(r.out == expected) << "the output differs from byte " << differ << " on";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

}  // namespace

namespace {

// Runs in the bundled example's own folder, not in a copy, so nothing is removed afterwards. The
// expected text is written out in full and has to be changed along with the example's log or its
// clock.
TEST(LogsiftExample, ScansTheBundledLog) {
    support::RunOptions options;
    options.cwd = EXAMPLES_DIR "/SYSTEM";
    options.env = {{"NETSIM", EXAMPLES_DIR "/logsift.netsim"}};
    support::RunResult r = support::run(LOGSIFT_EXE, {}, options);
    EXPECT_EQ(r.out,
              "logsift - network time changes in the file server's error log\n"
              "Output produced on 03-14-1995 At 17:02:41\n"
              "\n"
              "3-14-95  8:15:31 am:    SERVER-3.12-26\n"
              "1.1.110 Network time was changed by SUPERVISOR on connection 3\n"
              "\n"
              "3-14-95  9:05:07 am:    SERVER-3.12-26\n"
              "1.1.110 Network time was changed by CLOCKPUSH on connection 7\n"
              "\n"
              "3-14-95  4:47:12 pm:    SERVER-3.12-26\n"
              "1.1.110 Network time was changed by ADMIN on connection 12\n"
              "\n"
              "\n"
              "Network time changes=  3 \n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

}  // namespace
