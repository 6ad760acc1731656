// The two words every Linux program answers, --help and --version, on the
// Linux builds of both programs; every other command line is still the
// program's, as on DOS. The version is the project's, as the packages
// carry it.
#include <gtest/gtest.h>

#include <algorithm>

#include "packages.h"
#include "support.h"

namespace {

struct Program {
    const char* name;
    const char* exe;
};
const Program programs[] = {{"clockpush", CLOCKPUSH_EXE}, {"logsift", LOGSIFT_EXE}};

// No workstation file is read for either word: one that is missing would
// end the run with 8.
support::RunOptions without_workstation() {
    support::RunOptions options;
    options.env = {{"NETSIM", "/nonexistent/ws.netsim"}};
    return options;
}

TEST(LinuxWords, VersionTellsTheNameAndTheProjectsVersion) {
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        support::RunResult r = support::run(p.exe, {"--version"}, without_workstation());
        EXPECT_EQ(r.code, 0) << packages::said(r);
        EXPECT_EQ(r.out, std::string(p.name) + " " PROJECT_VERSION "\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST(LinuxWords, HelpTellsTheUsageTheWorkstationAndTheManualPage) {
    // clockpush's usage lines are the ones a bad command line prints.
    support::RunOptions plain;
    plain.unset = {"NETSIM"};
    support::RunResult usage = support::run(CLOCKPUSH_EXE, {"/x"}, plain);
    ASSERT_EQ(usage.code, 4) << packages::said(usage);
    const std::string usages[] = {usage.out, " Usage logsift\n"};
    for (size_t i = 0; i < 2; ++i) {
        const Program& p = programs[i];
        SCOPED_TRACE(p.name);
        support::RunResult r = support::run(p.exe, {"--help"}, without_workstation());
        EXPECT_EQ(r.code, 0) << packages::said(r);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind(usages[i], 0), 0u) << r.out;
        std::vector<std::string> lines = packages::lines(r.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("NETSIM") != std::string::npos; }),
                  1) << r.out;
        EXPECT_EQ(lines.back(), std::string(" The manual page: man ") + p.name);
        for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    }
}

// Only the word alone, spelt so, is Linux's: every other command line is
// the program's as on DOS, clockpush's usage error and logsift's unread
// one, whatever Linux word it holds.
TEST(LinuxWords, AnyOtherCommandLineIsTheProgramsOwn) {
    support::RunOptions plain;
    plain.unset = {"NETSIM"};
    const support::RunResult usage = support::run(CLOCKPUSH_EXE, {"/x"}, plain);
    ASSERT_EQ(usage.code, 4) << packages::said(usage);
    support::RunOptions in_system;
    in_system.cwd = EXAMPLES_DIR "/SYSTEM";
    in_system.env = {{"NETSIM", EXAMPLES_DIR "/logsift.netsim"}};
    const support::RunResult scan = support::run(LOGSIFT_EXE, {}, in_system);
    ASSERT_EQ(scan.code, 0) << packages::said(scan);
    ASSERT_NE(scan.out.find("\nNetwork time changes=  3 \n"), std::string::npos) << scan.out;

    const std::vector<std::vector<std::string>> lines = {
        {"--help", "x"}, {"--help", "/i"}, {"x", "--help"}, {"--help", ""}, {"--version", "x"},
        {"--HELP"},      {"--Version"},    {"--help "},     {"-h"},         {"-help"},
        {"--versio"},    {"/?"},
    };
    for (const auto& words : lines) {
        std::string shown;
        for (const std::string& word : words) shown += "[" + word + "]";
        SCOPED_TRACE(shown);
        support::RunResult clockpush = support::run(CLOCKPUSH_EXE, words, plain);
        EXPECT_EQ(clockpush.code, usage.code);
        EXPECT_EQ(clockpush.out, usage.out);
        EXPECT_EQ(clockpush.err, usage.err);

        support::RunResult logsift = support::run(LOGSIFT_EXE, words, in_system);
        EXPECT_EQ(logsift.code, scan.code);
        EXPECT_EQ(logsift.out, scan.out);
        EXPECT_EQ(logsift.err, scan.err);
    }
}

// An answer that cannot be written is no answer.
TEST(LinuxWords, AnAnswerLostIsAFailure) {
    for (const Program& p : programs)
        for (const char* word : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(p.name) + " " + word);
            support::RunResult r =
                support::run("sh", {"-c", std::string("exec \"$0\" ") + word + " >/dev/full", p.exe});
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, std::string(p.name) + ": standard output: disk full (error 61)\n");
        }
}

}  // namespace
