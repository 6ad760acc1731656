// The printed table: exact bytes of its lines for the FS1 workstation
// (DOS 6.20, 14 March 1995; DOS 5.00 and NetWare 2.2, 5 May 1996) and for
// values wider than their columns, and silence under option i.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "records.h"
#include "report.h"
#include "requests.h"
#include "scenarios.h"

using namespace clockpush_test;
using clockpush_scenarios::headers;
using clockpush_scenarios::successful;
using Names = std::vector<std::string>;

namespace {

// Each test begins from start(), with fresh records and an empty log, then adjusts the simulated
// workstation and calls read_server before it prints. Printing reads the clocks anew but takes the
// server's name, version and counts from the row, so those workstation values have to be set
// before read_server. Expected text goes through dos_lines because the program ends its lines with
// CR LF.
class Report : public ::testing::Test {
protected:
    FakeShell shell;
    void SetUp() override { start(shell); }

    // The server's row as a run has it when it prints: information read,
    // status text stored.
    void read_server(const char* status) {
        // The tests print either current_connection or connection 1, so both must lead to the row
        // filled here.
        current_connection = 1;
        ASSERT_EQ(get_server_info(1), 1);
        copy_text(server_table[1].status_text, status, status_text_size);
        // Output is dropped at this point so that the comparisons see the printing alone.
        shell.out.clear();
    }
};

// The two rows differ by two seconds, 09:05:09 and 09:05:07, which shows that each comes from its
// own clock. The comparison also pins the order: headers, PC, server, status.
TEST_F(Report, Fs1In1995) {
    read_server(successful.c_str());
    print_report(current_connection);
    EXPECT_EQ(shell.out,
              dos_lines(headers +
                        "Your PC                 6.20  Tuesday     14 March      '95 09:05:09 \n"
                        "FS1                     3.12  Tuesday     14 March      '95 09:05:07 250   12   \n"
                        " Time Change Successful                                                          \n"));
}

// Minor versions are formatted in two ways: DOS minor 0 comes out as two digits, 5.00, while the
// server's 2 comes out as 2.2 and a space fills the column.
TEST_F(Report, Fs1OnNetWare22In1996) {
    shell.ws.dos_major = 5;
    shell.ws.dos_minor = 0;
    shell.set_date({1996, 5, 5, 0});
    shell.set_time({0, 0, 3, 0});
    shell.ws.version = 2;
    shell.ws.subversion = 2;
    shell.set_info_counts(100, 1);
    // The order is that of the E7h answer: year, month, day, hour, minute, second, weekday. This
    // is Sunday 5 May 1996, 00:00:01, two seconds behind the PC.
    const uint8_t clock[7] = {96, 5, 5, 0, 0, 1, 0};
    std::memcpy(shell.clock(), clock, 7);
    read_server("Warning");
    print_pc_line();
    print_server_line(1);
    EXPECT_EQ(shell.out,
              dos_lines("Your PC                 5.00  Sunday      5  May        '96 00:00:03 \n"
                        "FS1                     2.2   Sunday      5  May        '96 00:00:01 100   1    \n"
                        " Warning                                                                         \n"));
}

TEST_F(Report, WideAndNarrowValuesOnTheServerLine) {
    struct Case {
        const char* what;
        std::string name;
        uint8_t version, subversion;
        uint16_t max, in_use;
        uint8_t clock[7];
        const char* status;
        std::string line;  // server line and status line
    };
    // A value wider than its column is printed whole and pushes the rest of the line right: 10.100
    // takes six characters where 3.12 takes four, so Tuesday starts two places later. Month 13 and
    // weekday 7 have no name and leave blanks, yet the day 5 between them still prints.
    const Case cases[] = {
        {"wider than their columns", "FS1", 10, 100, 10000, 1000, {95, 3, 14, 9, 5, 7, 2}, "Warning",
         "FS1                     10.100  Tuesday     14 March      '95 09:05:07 10000  1000  \n"
         " Warning                                                                         \n"},
        {"name of 23, single digits, no names", "ABCDEFGHIJKLMNOPQRSTUVW", 255, 0, 65535, 0,
         {5, 13, 5, 0, 0, 0, 7}, "No Operator Privelege - Time Change Unsuccessful",
         "ABCDEFGHIJKLMNOPQRSTUVW 255.0               5             '05 00:00:00 65535  0    \n"
         " No Operator Privelege - Time Change Unsuccessful                                \n"},
        {"name cut to 23", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 3, 11, 9999, 999, {99, 9, 30, 23, 59, 59, 3},
         "Time Change Successful",
         "ABCDEFGHIJKLMNOPQRSTUVW 3.11  Wednesday   30 September  '99 23:59:59 9999  999  \n"
         " Time Change Successful                                                          \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // start() leaves the workstation's values as they are, so each case has to set every value
        // that its line shows.
        start(shell);
        shell.set_server_name(c.name);
        shell.ws.version = c.version;
        shell.ws.subversion = c.subversion;
        shell.set_info_counts(c.max, c.in_use);
        std::memcpy(shell.clock(), c.clock, 7);
        read_server(c.status);
        print_server_line(1);
        EXPECT_EQ(shell.out, dos_lines(c.line));
    }
}

TEST_F(Report, WideAndNarrowValuesOnThePcLine) {
    struct Case {
        uint8_t major, minor;
        DosDate date;
        DosTime time;
        std::string line;
    };
    // Minor 100 keeps its three digits and shifts the line, while minor 3 is filled with a zero to
    // 3.03.
    const Case cases[] = {
        {10, 100, {2000, 1, 1, 6}, {23, 59, 59, 0},
         "Your PC                 10.100  Saturday    1  January    '00 23:59:59 \n"},
        {3, 3, {2003, 9, 3, 3}, {0, 0, 0, 0},
         "Your PC                 3.03  Wednesday   3  September  '03 00:00:00 \n"},
    };
    for (const Case& c : cases) {
        start(shell);
        shell.ws.dos_major = c.major;
        shell.ws.dos_minor = c.minor;
        shell.set_date(c.date);
        shell.set_time(c.time);
        print_pc_line();
        EXPECT_EQ(shell.out, dos_lines(c.line));
    }
}

TEST_F(Report, InvisibleModePrintsNothingButStillReads) {
    read_server(successful.c_str());
    // read_server has already logged its E3h request; without this the list of names below would
    // begin with it.
    shell.log.clear();
    invisible_mode = 1;
    // Both clocks move away from their defaults, so the 13 and 44 found in the records can only
    // come from reads made during the silent print_report.
    shell.set_time({11, 12, 13, 0});
    shell.clock()[5] = 44;
    print_report(current_connection);
    EXPECT_EQ(shell.out, "");
    EXPECT_EQ(shell.names(), (Names{"30", "2A", "2C", "E7"}));
    EXPECT_STREQ(pc_line.name, "Your PC");
    EXPECT_EQ(pc_line.version, 6);
    EXPECT_EQ(pc_line.second, 13);
    EXPECT_EQ(server_table[1].second, 44);
}

TEST_F(Report, EachLineReadsItsClockWhenPrinted) {
    read_server(successful.c_str());
    print_server_line(1);
    // Index 4 is the minute. No get_server_info runs between the two prints, so 09:06:07 can only
    // appear if print_server_line asks for the clock itself.
    shell.clock()[4] = 6;  // the server's clock moves on
    shell.out.clear();
    print_server_line(1);
    EXPECT_NE(shell.out.find("'95 09:06:07 "), std::string::npos) << shell.out;
}

}  // namespace
