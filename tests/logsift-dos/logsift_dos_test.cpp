// LOGSIFT.COM in DOSBox on every fixture of the Linux runs, all in one DOSBox
// start with the clock frozen by NETSIM.COM: its redirected output, with CR LF
// turned into LF, must be the Linux build's byte for byte, and its exit code
// the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "dos_test.h"
#include "fixtures.h"
#include "support.h"

namespace {

class LogsiftDos : public support::DosTest {
protected:
    LogsiftDos() : DosTest(DOS_BIN_DIR, {"LOGSIFT.COM", "NETSIM.COM"}) {}
};

// Lays a fixture out in folder; false when DOS cannot hold it.
bool lay_out(const fixtures::LogCase& c, const std::string& folder) {
    std::system(("mkdir -p " + folder).c_str());
    switch (c.kind) {
    case fixtures::Kind::file: support::write_file(folder + "/SYS$LOG.ERR", c.log); return true;
    // DOSBox answers the open of a directory with file not found (2) where
    // DOS says access denied (5); the unit tests cover the mapping of 5.
    case fixtures::Kind::directory: return false;
    case fixtures::Kind::missing: return true;
    case fixtures::Kind::unreadable: return false;  // DOS knows no read permission
    }
    return false;
}

TEST_F(LogsiftDos, MatchesTheLinuxBuildOnEveryFixture) {
    support::write_file(dir + "/WS.NET", fixtures::workstation());
    std::vector<fixtures::LogCase> cases = fixtures::log_cases();
    step("NETSIM.COM WS.NET > NUL");
    std::vector<bool> laid_out(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string n = std::to_string(i);
        laid_out[i] = lay_out(cases[i], dir + "/C" + n);
        if (!laid_out[i]) continue;
        step("CD C" + n);
        step("..\\LOGSIFT.COM > ..\\OUT" + n + ".TXT", "..\\RC" + n + ".TXT");
        step("CD ..");
    }
    step("NETSIM.COM /U > NUL");
    run(300);

    for (size_t i = 0; i < cases.size(); ++i) {
        if (!laid_out[i]) continue;
        const fixtures::LogCase& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string n = std::to_string(i);
        // The Linux build on the same folder and the same frozen clock.
        support::RunOptions options;
        options.cwd = dir + "/C" + n;
        options.env = {{"NETSIM", dir + "/WS.NET"}};
        support::RunResult linux_run = support::run(LOGSIFT_EXE, {}, options);
        std::string dos_out = got("OUT" + n + ".TXT");
        EXPECT_EQ(support::crlf_to_lf(dos_out), linux_run.out);
        EXPECT_EQ(support::crlf_to_lf(dos_out), c.expected.out);
        EXPECT_EQ(level("RC" + n + ".TXT"), c.expected.code);
        EXPECT_EQ(linux_run.code, c.expected.code);
    }
}

// The words a Linux user reaches for are Linux's alone: LOGSIFT.COM reads
// no command line, so it scans the log, or misses it, as without them.
TEST_F(LogsiftDos, TheLinuxWordsAreNotRead) {
    support::write_file(dir + "/WS.NET", fixtures::workstation());
    const std::vector<fixtures::LogCase> all = fixtures::log_cases();
    auto first_of = [&](fixtures::Kind kind) {
        return *std::find_if(all.begin(), all.end(), [&](const fixtures::LogCase& c) { return c.kind == kind; });
    };
    const fixtures::LogCase cases[] = {first_of(fixtures::Kind::file), first_of(fixtures::Kind::missing)};
    const char* const words[] = {"--help", "--version"};
    step("NETSIM.COM WS.NET > NUL");
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(lay_out(cases[i], dir + "/C" + std::to_string(i)));
        step("CD C" + std::to_string(i));
        for (size_t w = 0; w < std::size(words); ++w) {
            std::string n = std::to_string(i) + std::to_string(w);
            step(std::string("..\\LOGSIFT.COM ") + words[w] + " > ..\\OUT" + n + ".TXT", "..\\RC" + n + ".TXT");
        }
        step("CD ..");
    }
    step("NETSIM.COM /U > NUL");
    run();

    for (size_t i = 0; i < std::size(cases); ++i)
        for (size_t w = 0; w < std::size(words); ++w) {
            SCOPED_TRACE(cases[i].name + " " + words[w]);
            std::string n = std::to_string(i) + std::to_string(w);
            EXPECT_EQ(support::crlf_to_lf(got("OUT" + n + ".TXT")), cases[i].expected.out);
            EXPECT_EQ(level("RC" + n + ".TXT"), cases[i].expected.code);
        }
}

}  // namespace
