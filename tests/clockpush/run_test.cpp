// Whole runs of clockpush on the fake platform: the option word, every
// scenario of the shared table over the simulator's core, and what the fake
// alone can show (the order of every request, the key read).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos_codes.h"
#include "fake_shell.h"
#include "options.h"
#include "records.h"
#include "run.h"
#include "case_names.h"
#include "scenarios.h"

using namespace clockpush_test;
using clockpush_scenarios::Scenario;
using Names = std::vector<std::string>;

namespace {

TEST(Options, WordsAcceptedAndRefused) {
    struct Case {
        std::string tail;
        uint16_t accepted, invisible, backjump;
    };
    const Case cases[] = {
        {"", 1, 0, 0},          {"   ", 1, 0, 0},       {" /i", 1, 1, 0},
        {" /b", 1, 0, 1},       {" /I", 1, 1, 0},       {" /B", 1, 0, 1},
        {" /IB", 1, 0, 1},      {" /ib", 1, 0, 1},      {" /bi", 1, 0, 1},
        {" /ix", 1, 1, 0},      {" /i/", 1, 1, 0},      {" x/b", 1, 0, 1},
        {" //b", 1, 0, 1},      {"\t/i\t", 1, 1, 0},    {" \"/i\"", 1, 1, 0},
        {" /\"b\"", 1, 0, 1},   {" /iB", 1, 0, 1},
        {" /x", 0, 0, 0},       {" -i", 0, 0, 0},       {" i", 0, 0, 0},
        {" b", 0, 0, 0},        {" /ab", 0, 0, 0},      {" /i/b", 0, 0, 0},
        {" /ixx", 0, 0, 0},     {" /i /b", 0, 0, 0},    {" /i\t/b", 0, 0, 0},
        {" \"\"", 0, 0, 0},     {" \"/i /b\"", 0, 0, 0}, {" /", 0, 0, 0},
        {" /i \"\"", 0, 0, 0},  {" ib/", 0, 0, 0},
    };
    FakeShell shell;
    for (const Case& c : cases) {
        SCOPED_TRACE("tail [" + c.tail + "]");
        start(shell);
        EXPECT_EQ(take_options(c.tail.data(), static_cast<uint16_t>(c.tail.size())), c.accepted);
        EXPECT_EQ(invisible_mode, c.invisible);
        EXPECT_EQ(backjump_check, c.backjump);
    }
}

TEST(Options, RefusedWordPrintsUsageAndTouchesNoNetwork) {
    for (const char* tail : {" /x", " /i/b", " /i /b", " \"\""}) {
        SCOPED_TRACE(tail);
        FakeShell shell;
        start(shell);
        EXPECT_EQ(fake::run_main(tail), 4);
        EXPECT_EQ(shell.out, dos_lines(clockpush_scenarios::usage));
        EXPECT_TRUE(shell.log.empty());
    }
}

void server_ahead(FakeShell& s) { s.clock()[5] = 20; }  // 09:05:20 against the PC's 09:05:09

// Each scenario with its keys typed at the console: a key read past them
// answers 1Ah, as the fake's console does.
class Scenarios : public ::testing::TestWithParam<Scenario> {};

// The outcome: the output, the exit code, the requests and the workstation.
TEST_P(Scenarios, Outcome) {
    const Scenario& s = GetParam();
    FakeShell shell(s.workstation);
    shell.keys = s.keys;
    start(shell);
    std::string tail = s.option ? std::string(" ") + s.option : "";
    EXPECT_EQ(fake::run_main(tail), s.code);
    EXPECT_EQ(shell.out, dos_lines(s.out));
    EXPECT_EQ(shell.shell_requests(), s.requests);
    clockpush_scenarios::expect_keys_after(s, shell.state());
    ASSERT_FALSE(fake::calls().empty());
    EXPECT_EQ(fake::calls().back().in.ah, dos_exit);  // every path ends in the process exit
    EXPECT_EQ(fake::calls().back().in.al, s.code);
}

INSTANTIATE_TEST_SUITE_P(Fake, Scenarios, ::testing::ValuesIn(clockpush_scenarios::scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return support::case_name(info.param.name);
                         });

TEST(Run, FailedServerInformationPrintsTheEmptyRow) {
    FakeShell shell;
    shell.ws.server_info_result = 0xFF;
    start(shell);
    EXPECT_EQ(fake::run_main(""), 0);
    EXPECT_NE(shell.out.find(dos_lines(
                  "                        0.0   Tuesday     14 March      '95 09:05:07 0     0    \n")),
              std::string::npos)
        << shell.out;
}

TEST(Run, DirectPathReadsEveryClockInItsPlace) {
    FakeShell shell;
    start(shell);
    fake::run_main("");
    EXPECT_EQ(shell.names(),
              (Names{"E3:46", "F0:01", "E3:11", "E7",       // shell test, server read
                     "2A", "2C", "E7",                      // would it go back?
                     "E3:C8",                               // console rights
                     "30", "2A", "2C", "E7",                // the report
                     "2C", "2A", "2A", "2C", "E7", "E3:CA"}));  // the set
}

TEST(Run, WarningWaitsForOneKeyAfterThePrompt) {
    FakeShell shell;
    server_ahead(shell);
    shell.keys = std::string("\0H", 2);
    start(shell);
    EXPECT_EQ(fake::run_main(" /b"), 2);
    Names names = shell.names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "08"), 1);
    EXPECT_EQ(names.back(), "08");  // nothing is asked after a cancel
    EXPECT_EQ(exit_status, 2);
}

// At the console no key is ready when the warning has been printed, and DOS's
// input status says so (00h) until one is typed: the run waits for it, and
// that key decides.
TEST(Run, WarningAtTheConsoleWaitsForAKeyTypedLater) {
    struct Case {
        std::string key;
        int code;
        size_t sets;
    } cases[] = {{" ", 0, 1}, {"n", 2, 0}, {std::string("\0H", 2), 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("key \"" + c.key + "\"");
        FakeShell shell;
        server_ahead(shell);
        shell.keys_later = c.key;
        start(shell);
        EXPECT_EQ(fake::run_main(" /b"), c.code);
        EXPECT_EQ(shell.ws.sets, c.sets);
        Names names = shell.names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "08"), 1) << "the one read that waits";
    }
}

// Keys from a file: the space bar in it sets the clock; a file that has run
// out is no key at all and cancels, whatever DOS would answer a read with.
TEST(Run, RedirectedKeysThatRunOutCancel) {
    struct Case {
        std::string keys;
        int code;
        size_t sets;
        size_t key_reads;
    } cases[] = {{" ", 0, 1, 1}, {"", 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("keys \"" + c.keys + "\"");
        FakeShell shell;
        server_ahead(shell);
        shell.keys_from_file = true;
        shell.keys = c.keys;
        start(shell);
        EXPECT_EQ(fake::run_main(" /b"), c.code);
        EXPECT_EQ(shell.ws.sets, c.sets);
        Names names = shell.names();
        EXPECT_EQ(static_cast<size_t>(std::count(names.begin(), names.end(), "08")), c.key_reads);
    }
}

// Output that the disk takes short, or that a device refuses: the run goes
// on as it would (the set made, its exit code), writes nothing after the
// write that lost it, and tells the loss in one line on standard error at
// the end; with nothing printed (/i) nothing is lost or told.
TEST(Run, LostOutputIsToldAndTheRunKeepsItsCode) {
    const std::string table = dos_lines(clockpush_scenarios::banner +
                                        clockpush_scenarios::fs1_report("09:05:07", clockpush_scenarios::successful));
    struct Case {
        const char* what;
        const char* option;
        long room;
        bool fails;
        size_t written;    // bytes of the table on standard output
        const char* told;  // on standard error
    } cases[] = {
        {"room for all", "", -1, false, table.size(), ""},
        {"room for all but a byte", "", static_cast<long>(table.size()) - 1, false, table.size() - 1,
         "clockpush: standard output: disk full (error 61)\r\n"},
        {"room for the banner and 10 bytes more", "",
         static_cast<long>(clockpush_scenarios::banner.size()) + 1 + 10, false,
         clockpush_scenarios::banner.size() + 1 + 10, "clockpush: standard output: disk full (error 61)\r\n"},
        {"a full disk", "", 0, false, 0, "clockpush: standard output: disk full (error 61)\r\n"},
        {"a failing device", "", -1, true, 0, "clockpush: standard output: write fault (error 25)\r\n"},
        {"nothing printed", " /i", 0, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeShell shell;
        shell.out_room = c.room;
        shell.out_fails = c.fails;
        start(shell);
        EXPECT_EQ(fake::run_main(c.option), 0);
        EXPECT_EQ(shell.ws.sets, 1u);
        EXPECT_EQ(shell.out, *c.option ? "" : table.substr(0, c.written));
        EXPECT_EQ(shell.err, c.told);
        EXPECT_EQ(fake::calls().back().in.ah, dos_exit);
    }
}

}  // namespace
