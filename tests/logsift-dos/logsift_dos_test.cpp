// LOGSIFT.COM in DOSBox on every fixture of the Linux runs, all in one DOSBox
// start with the clock frozen by NETSIM.COM: its redirected output, with CR LF
// turned into LF, must be the Linux build's byte for byte, and its exit code
// the same.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dosbox.h"
#include "fixtures.h"
#include "support.h"

namespace {

class LogsiftDos : public ::testing::Test {
protected:
    void SetUp() override {
        if (!support::dosbox_available()) {
            if (support::in_ci()) FAIL() << "DOSBox is missing";
            GTEST_SKIP() << "DOSBox is not installed";
        }
        dir = support::make_temp_dir();
        std::system(("cp " DOS_BIN_DIR "/LOGSIFT.COM " DOS_BIN_DIR "/NETSIM.COM " + dir).c_str());
    }
    void TearDown() override {
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    std::string dir;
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
    std::vector<std::string> lines = {"NETSIM.COM WS.NET > NUL"};
    std::vector<bool> run(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string n = std::to_string(i);
        run[i] = lay_out(cases[i], dir + "/C" + n);
        if (!run[i]) continue;
        lines.push_back("CD C" + n);
        lines.push_back("..\\LOGSIFT.COM > ..\\OUT" + n + ".TXT");
        for (const auto& l : support::save_errorlevel("..\\RC" + n + ".TXT")) lines.push_back(l);
        lines.push_back("CD ..");
    }
    lines.push_back("NETSIM.COM /U > NUL");
    support::run_dosbox(dir, lines, 300);

    for (size_t i = 0; i < cases.size(); ++i) {
        if (!run[i]) continue;
        const fixtures::LogCase& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string n = std::to_string(i);
        // The Linux build on the same folder and the same frozen clock.
        support::RunOptions options;
        options.cwd = dir + "/C" + n;
        options.env = {{"NETSIM", dir + "/WS.NET"}};
        support::RunResult linux_run = support::run(LOGSIFT_EXE, {}, options);
        const fixtures::Outcome& dos_expected = c.on_dos ? *c.on_dos : c.expected;

        std::string dos_out = support::read_file(dir + "/OUT" + n + ".TXT");
        if (!c.on_dos) EXPECT_EQ(support::crlf_to_lf(dos_out), linux_run.out);
        EXPECT_EQ(support::crlf_to_lf(dos_out), dos_expected.out);
        EXPECT_EQ(support::read_errorlevel(dir + "/RC" + n + ".TXT"), dos_expected.code);
        EXPECT_EQ(linux_run.code, c.expected.code);
    }
}

}  // namespace
