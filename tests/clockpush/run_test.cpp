// Whole runs of clockpush against a scripted shell: the option word, every
// outcome's output, exit code and requests.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "records.h"
#include "options.h"
#include "run.h"
#include "scenarios.h"

using namespace clockpush_test;
using Names = std::vector<std::string>;

namespace {

// The program's texts, as the Linux and DOS runs of the scenarios expect them.
using clockpush_scenarios::banner;
using clockpush_scenarios::no_shell;
using clockpush_scenarios::not_logged_in;
using clockpush_scenarios::refused;
using clockpush_scenarios::successful;
using clockpush_scenarios::usage;
using clockpush_scenarios::warning;

// The table for the default scripted PC (DOS 6.20, Tuesday 14 March 1995
// 09:05:09) and server FS1 3.12, with the server's time of day and status.
std::string report(const std::string& server_time, const std::string& status) {
    return clockpush_scenarios::fs1_report(server_time, status);
}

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
        EXPECT_EQ(shell.out, dos_lines(usage));
        EXPECT_TRUE(shell.log.empty());
    }
}

struct Outcome {
    const char* name;
    std::function<void(FakeShell&)> setup;
    std::string tail;
    std::string keys;
    std::string out;  // with "\n" line ends
    int code;
    Names requests;   // of the shell, in order
    size_t sets;
};

void server_ahead(FakeShell& s) { s.clock[5] = 20; }  // 09:05:20 against the PC's 09:05:09

const Names direct = {"E3:46", "F0:01", "E3:11", "E7", "E7", "E3:C8", "E7", "E7", "E3:CA"};
const Names direct_agreed = {"E3:46", "F0:01", "E3:11", "E7", "E7", "E3:C8", "E7", "E7"};
const Names warned = {"E3:46", "F0:01", "E3:11", "E7", "E7", "E7"};
const Names warned_and_set = {"E3:46", "F0:01", "E3:11", "E7", "E7", "E7", "E7", "E3:CA", "E7"};

const Outcome outcomes[] = {
    {"no shell", [](FakeShell& s) { s.loaded = false; }, "", "", banner + no_shell, 2, {"E3:46"}, 0},
    {"no shell, invisible", [](FakeShell& s) { s.loaded = false; }, " /i", "", "", 2, {"E3:46"}, 0},
    {"access request refused", [](FakeShell& s) { s.access_result = 0xFF; }, "", "", banner + no_shell,
     2, {"E3:46"}, 0},
    {"not logged in", [](FakeShell& s) { s.access_level = 0; }, "", "", banner + not_logged_in, 3,
     {"E3:46"}, 0},
    {"read rights only", [](FakeShell& s) { s.access_level = 0x01; }, "", "", banner + not_logged_in, 3,
     {"E3:46"}, 0},
    {"not logged in, invisible", [](FakeShell& s) { s.access_level = 0; }, " /i", "", "", 3, {"E3:46"},
     0},
    {"direct", [](FakeShell&) {}, "", "", banner + report("09:05:07", successful), 0, direct, 1},
    {"direct, backjump check with the server behind", [](FakeShell&) {}, " /b", "",
     banner + report("09:05:07", successful), 0, direct, 1},
    {"direct, no console rights", [](FakeShell& s) { s.console_result = 0xC6; }, "", "",
     banner + report("09:05:07", refused), 1, direct, 1},
    {"direct, set refused in spite of rights", [](FakeShell& s) { s.set_result = 0xC6; }, "", "",
     banner + report("09:05:07", successful), 1, direct, 1},
    {"direct, no console rights but the set taken",
     [](FakeShell& s) { s.console_result = 0xC6; s.set_result = 0; }, "", "",
     banner + report("09:05:07", refused), 1, direct, 1},
    {"direct, clocks agree", [](FakeShell& s) { s.clock[5] = 9; }, "", "",
     banner + report("09:05:09", successful), 0, direct_agreed, 0},
    {"direct, clocks agree, no console rights",
     [](FakeShell& s) { s.clock[5] = 9; s.console_result = 0xC6; }, "", "",
     banner + report("09:05:09", refused), 1, direct_agreed, 0},
    {"direct, invisible", [](FakeShell&) {}, " /i", "", "", 0, direct, 1},
    {"direct, invisible, no console rights", [](FakeShell& s) { s.console_result = 0xC6; }, " /i", "",
     "", 1, direct, 1},
    {"invisible sets backwards without asking", server_ahead, " /i", "", "", 0,
     {"E3:46", "F0:01", "E3:11", "E7", "E7", "E3:C8", "E7", "E7", "E3:CA"}, 1},
    {"warning, space", server_ahead, " /b", " ",
     banner + report("09:05:20", "Warning") + warning + report("09:05:09", successful), 0,
     warned_and_set, 1},
    {"warning, space, upper-case option", server_ahead, " /B", " ",
     banner + report("09:05:20", "Warning") + warning + report("09:05:09", successful), 0,
     warned_and_set, 1},
    {"warning, space, set refused", [](FakeShell& s) { server_ahead(s); s.set_result = 0xC6; }, " /b",
     " ", banner + report("09:05:20", "Warning") + warning + report("09:05:20", refused), 1,
     warned_and_set, 1},
    {"warning, other key", server_ahead, " /b", "x",
     banner + report("09:05:20", "Warning") + warning, 2, warned, 0},
    {"warning, end of input", server_ahead, " /b", "",
     banner + report("09:05:20", "Warning") + warning, 2, warned, 0},
    {"warning, extended key", server_ahead, " /bi", std::string("\0H", 2),
     banner + report("09:05:20", "Warning") + warning, 2, warned, 0},
    {"warning, Enter", server_ahead, " /ib", "\r",
     banner + report("09:05:20", "Warning") + warning, 2, warned, 0},
    {"connection past the table", [](FakeShell& s) { s.connection_id = 9; }, "", "",
     banner + report("09:05:07", successful), 0, direct, 1},
    {"no preferred server", [](FakeShell& s) { s.connection_id = 0; }, "", "",
     banner + report("09:05:07", successful), 0, direct, 1},
};

class Outcomes : public ::testing::TestWithParam<Outcome> {};

TEST_P(Outcomes, OutputExitCodeAndRequests) {
    const Outcome& o = GetParam();
    FakeShell shell;
    o.setup(shell);
    shell.keys = o.keys;
    start(shell);
    EXPECT_EQ(fake::run_main(o.tail), o.code);
    EXPECT_EQ(shell.out, dos_lines(o.out));
    EXPECT_EQ(shell.shell_names(), o.requests);
    EXPECT_EQ(shell.sets.size(), o.sets);
    ASSERT_FALSE(fake::calls().empty());
    EXPECT_EQ(fake::calls().back().in.ah, 0x4C);  // every path ends in the process exit
}

INSTANTIATE_TEST_SUITE_P(Run, Outcomes, ::testing::ValuesIn(outcomes),
                         [](const ::testing::TestParamInfo<Outcome>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST(Run, FailedServerInformationPrintsTheEmptyRow) {
    FakeShell shell;
    shell.info_result = 0xFF;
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
        EXPECT_EQ(shell.sets.size(), c.sets);
        Names names = shell.names();
        EXPECT_EQ(static_cast<size_t>(std::count(names.begin(), names.end(), "08")), c.key_reads);
    }
}

}  // namespace
