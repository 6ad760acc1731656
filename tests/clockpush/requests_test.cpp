// The request layer against a scripted shell: registers, packet bytes,
// what each answer leaves in the records, and the two clock tests.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clocks.h"
#include "fake_shell.h"
#include "records.h"
#include "requests.h"

using namespace clockpush_test;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

namespace {

// Each test gets a new FakeShell, and start(shell) in SetUp puts it behind the request layer. The
// table-driven tests call start(shell) again for each case, because it empties the call log and
// zeroes the records. What a test has put into the workstation beforehand, such as the server
// name, stays in force over a restart.
class Requests : public ::testing::Test {
protected:
    FakeShell shell;
    void SetUp() override { start(shell); }

    // Checks that exactly one request was made since the last start and hands back the first one.
    // The size check doesn't stop the test, so at(0) is what guards an empty log: it throws, and
    // the test fails instead of reading past the end. The reference points into the log, so it
    // must not be kept over a later start.
    const ShellCall& only_call() {
        EXPECT_EQ(shell.log.size(), 1u);
        return shell.log.at(0);
    }
};

// Gives each byte of a record the same known value, so that a test can tell a field that was
// written from one that was left alone. It writes raw memory, so it suits plain records only, not
// types that own anything.
template <typename T>
void fill_with_marker(T& record) {
    std::memset(&record, marker, sizeof record);
}

// E3h requests: AH, the packet at DS:SI and the reply buffer at ES:DI, both in
// the program's data segment, with their presets.
TEST_F(Requests, PacketRequestsSendTheirBytes) {
    // The lambdas capture nothing, which lets them convert to a plain function pointer. For that
    // they must return exactly uint16_t, so a request with another return type would need a cast
    // in its lambda.
    struct Case {
        const char* what;
        uint16_t (*send)();
        Bytes request, reply_preset;
    };
    // Request and reply both open with a length word, low byte first, that doesn't count itself.
    // 01 00 46 is one byte of data, the function number. The reply preset 05 00 is followed by
    // five bytes, 7 in all. For the server information 80h is 128, and 128 + 2 gives the buffer of
    // 130. The privilege check expects no data, so its preset is a bare zero length.
    const Case cases[] = {
        {"access level", [] { uint16_t r = 0, w = 0; return get_access_level(r, w); },
         {0x01, 0x00, 0x46}, {0x05, 0x00, 0, 0, 0, 0, 0}},
        {"server information", [] { return get_server_info(1); },
         {0x01, 0x00, 0x11}, [] { Bytes b(130, 0); b[0] = 0x80; return b; }()},
        {"console privileges", [] { return check_console_privilege(); },
         {0x01, 0x00, 0xC8}, {0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh start the log would still hold the previous case's request, and
        // only_call would fail from the second case on.
        start(shell);
        c.send();
        const ShellCall& call = only_call();
        EXPECT_EQ(call.regs.ah, 0xE3);
        EXPECT_EQ(call.regs.ds, data_segment());
        EXPECT_EQ(call.regs.es, data_segment());
        EXPECT_EQ(call.request, c.request);
        EXPECT_EQ(call.reply_preset, c.reply_preset);
    }
}

TEST_F(Requests, AccessLevelTurnsTheAnswerIntoTwoFlags) {
    struct Case {
        const char* what;
        bool loaded;
        uint8_t al;
        uint32_t object_id;
        uint8_t level;
        uint16_t result, read, write;  // 7: left as the caller gave it
    };
    // Any level but 0 gives read, and a nonzero high digit gives write: 0Fh has only the low digit
    // set and yields 1 and 0, while 10h yields 1 and 1, so write brings read with it. The result
    // is 0 without a shell, with a completion code other than 0, or with an object ID of 0, and
    // then neither flag is written. The two IDs with a single byte set make sure that the whole 32
    // bits are tested, not just the low part.
    const Case cases[] = {
        {"no shell", false, 0, 1, 0x11, 0, 7, 7},
        {"supervisor-like 11h", true, 0, 1, 0x11, 1, 1, 1},
        {"read only 01h", true, 0, 1, 0x01, 1, 1, 0},
        {"attached, not logged in", true, 0, 1, 0x00, 1, 0, 0},
        {"31h", true, 0, 1, 0x31, 1, 1, 1},
        {"10h", true, 0, 1, 0x10, 1, 1, 1},
        {"F0h", true, 0, 1, 0xF0, 1, 1, 1},
        {"0Fh", true, 0, 1, 0x0F, 1, 1, 0},
        {"zero object ID", true, 0, 0, 0x11, 0, 7, 7},
        {"only the ID's high byte set", true, 0, 0x01000000, 0x11, 1, 1, 1},
        {"only the ID's third byte set", true, 0, 0x00000100, 0x11, 1, 1, 1},
        {"completion code not 0", true, 0xFF, 1, 0x11, 0, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(shell);
        shell.ws.shell_loaded = c.loaded;
        shell.ws.access_result = c.al;
        shell.ws.object_id = c.object_id;
        shell.ws.access_level = c.level;
        // 7 is neither of the values a flag can take, so a flag that was wrongly written on a
        // failure shows up.
        uint16_t read = 7, write = 7;
        EXPECT_EQ(get_access_level(read, write), c.result);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(write, c.write);
    }
}

TEST_F(Requests, PreferredConnectionIsAlOfFunctionF0) {
    // The number comes back as the shell gives it, with no range check here. 200 lies beyond the
    // server table, and bringing such a number to a valid row is left to server_row.
    for (uint8_t id : {0, 1, 8, 200}) {
        start(shell);
        shell.ws.connection_id = id;
        EXPECT_EQ(get_preferred_connection(), id);
        const ShellCall& call = only_call();
        EXPECT_EQ(call.regs.ah, 0xF0);
        EXPECT_EQ(call.regs.al, 0x01);
    }
}

TEST_F(Requests, ServerInformationFillsTheRowOfTheConnection) {
    shell.set_server_name("MAINFS");
    shell.ws.version = 4;
    shell.ws.subversion = 11;
    shell.set_info_counts(250, 5);
    // Every row gets the same filling, so one copy of row 0 can stand as the expected content of
    // any row that must not change.
    for (ServerStatus& row : server_table) fill_with_marker(row);
    ServerStatus untouched = server_table[0];

    EXPECT_EQ(get_server_info(3), 1);
    const ServerStatus& row = server_table[3];
    EXPECT_STREQ(row.name, "MAINFS");
    EXPECT_EQ(row.version, 4);
    EXPECT_EQ(row.subversion, 11);
    EXPECT_EQ(row.max_connections, 250);
    EXPECT_EQ(row.connections_in_use, 5);
    // The neighbours 2 and 4 would catch an index that is off by one, and 0 and 8 are the two ends
    // of the table.
    for (int other : {0, 2, 4, 8})
        EXPECT_EQ(std::memcmp(&server_table[other], &untouched, sizeof untouched), 0) << other;
}

TEST_F(Requests, ServerCountsComeHighByteFirst) {
    struct Case {
        uint8_t bytes[4];
        uint16_t max, in_use;
    };
    // The pairs are chosen so that a swapped read can't pass: 00 FA is 250 but would become 64000,
    // and 01 00 is 256 but would become 1. FF FF must stay 65535, which a signed count would turn
    // into -1.
    const Case cases[] = {
        {{0x00, 0xFA, 0x00, 0x05}, 250, 5},
        {{0x01, 0x00, 0x00, 0x01}, 256, 1},
        {{0xFF, 0xFF, 0x12, 0x34}, 65535, 0x1234},
        {{0x00, 0x00, 0x00, 0x00}, 0, 0},
    };
    for (const Case& c : cases) {
        start(shell);
        shell.set_info_counts(make_word(c.bytes[0], c.bytes[1]), make_word(c.bytes[2], c.bytes[3]));
        ASSERT_EQ(get_server_info(1), 1);
        // First makes sure that the fake really put the bytes into the reply in this order;
        // otherwise two swaps, one in the fake and one in the decoding, could cancel out. Offset
        // 52 counts from the start of the reply buffer, its length word included.
        EXPECT_EQ(Bytes(only_call().reply.begin() + 52, only_call().reply.begin() + 56),
                  Bytes(c.bytes, c.bytes + 4));
        EXPECT_EQ(server_table[1].max_connections, c.max);
        EXPECT_EQ(server_table[1].connections_in_use, c.in_use);
    }
}

TEST_F(Requests, ServerNameIsCutToItsFirst23Characters) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    struct Case {
        size_t length;  // a zero byte follows up to 47; 48 fill the field
        size_t kept;
    };
    // The row keeps 23 characters and a closing zero. 22, 23 and 24 surround that limit. At 48 the
    // reply has no zero byte at all, so the copy has to stop by count and add the zero itself.
    const Case cases[] = {
        {0, 0}, {8, 8}, {22, 22}, {23, 23}, {24, 23}, {30, 23}, {47, 23}, {48, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        start(shell);
        shell.set_server_name(letters.substr(0, c.length));
        // With the marker in the row, a missing closing zero shows as extra characters after the
        // name; in a zeroed row it would go unnoticed.
        fill_with_marker(server_table[1]);
        ASSERT_EQ(get_server_info(1), 1);
        EXPECT_EQ(std::string(server_table[1].name), letters.substr(0, c.kept));
    }
}

// The failure is tried on a zeroed row and then on a filled one. The first shows that nothing is
// put in, the second that a row with older content isn't cleared either.
TEST_F(Requests, FailedServerInformationLeavesTheRow) {
    shell.ws.server_info_result = 0xFF;
    EXPECT_EQ(get_server_info(1), 0);
    const ServerStatus zero{};
    EXPECT_EQ(std::memcmp(&server_table[1], &zero, sizeof zero), 0);

    fill_with_marker(server_table[1]);
    ServerStatus before = server_table[1];
    EXPECT_EQ(get_server_info(1), 0);
    EXPECT_EQ(std::memcmp(&server_table[1], &before, sizeof before), 0);
}

TEST_F(Requests, ConnectionPastTheTableUsesRowZero) {
    shell.set_server_name("FAR");
    // 9 is the first number past the last row, 8, and 255 is the largest that fits in the byte the
    // shell answers with. Both the information and the clock must land in row 0, since they share
    // the mapping of server_row.
    for (uint16_t connection : {9, 200, 255}) {
        SCOPED_TRACE(connection);
        start(shell);
        ASSERT_EQ(get_server_info(connection), 1);
        get_server_clock(connection);
        EXPECT_STREQ(server_table[0].name, "FAR");
        EXPECT_EQ(server_table[0].day, 14);
        EXPECT_EQ(&server_row(connection), &server_table[0]);
    }
}

// The expected values are the fake's own starting clock, Tuesday 14 March 1995, 09:05:07. One
// request fills two records: server_clock gets the plain numbers, and the row of the connection
// gets the numbers with the names of month and weekday.
TEST_F(Requests, ServerClockFillsServerClockAndTheRow) {
    fill_with_marker(server_table[2]);
    fill_with_marker(server_clock);
    get_server_clock(2);
    const ShellCall& call = only_call();
    EXPECT_EQ(call.regs.ah, 0xE7);
    EXPECT_EQ(call.regs.ds, data_segment());

    EXPECT_EQ(server_clock.year, 95);
    EXPECT_EQ(server_clock.month, 3);
    EXPECT_EQ(server_clock.day, 14);
    EXPECT_EQ(server_clock.hour, 9);
    EXPECT_EQ(server_clock.minute, 5);
    EXPECT_EQ(server_clock.second, 7);
    EXPECT_EQ(server_clock.weekday, 2);
    const ServerStatus& row = server_table[2];
    EXPECT_EQ(row.year, 95);
    // Names are padded with blanks to 9 characters, the length of "September" and "Wednesday":
    // "March" takes four blanks.
    EXPECT_STREQ(row.month_name, "March    ");
    EXPECT_EQ(row.day, 14);
    EXPECT_STREQ(row.weekday_name, "Tuesday  ");
    EXPECT_EQ(row.hour, 9);
    EXPECT_EQ(row.minute, 5);
    EXPECT_EQ(row.second, 7);
    EXPECT_EQ(row.version, marker);  // the clock touches only the date and time
    // The cast turns the marker into a char like the text it is compared with. Where char is
    // signed, a byte of 80h or more would otherwise compare as a negative number against a
    // positive one.
    EXPECT_EQ(row.status_text[0], static_cast<char>(marker));
}

TEST_F(Requests, NamesOfMonthsAndWeekdaysFromTheServerClock) {
    struct Case {
        uint8_t month, weekday;
        const char* month_name;
        const char* weekday_name;
    };
    // Months count from 1 and weekdays from 0, Sunday. A number outside its range gives an empty
    // string, without padding. The two lookups don't affect each other: month 255 with weekday 6
    // still gives "Saturday ".
    const Case cases[] = {
        {1, 0, "January  ", "Sunday   "}, {9, 3, "September", "Wednesday"},
        {12, 6, "December ", "Saturday "}, {2, 4, "February ", "Thursday "},
        {0, 7, "", ""}, {13, 255, "", ""}, {255, 6, "", "Saturday "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.month) << " " << int(c.weekday));
        start(shell);
        // The server's clock is seven bytes: year, month, day, hour, minute, second, weekday.
        // Index 1 is therefore the month and index 6 the weekday.
        shell.clock()[1] = c.month;
        shell.clock()[6] = c.weekday;
        fill_with_marker(server_table[1]);
        get_server_clock(1);
        EXPECT_STREQ(server_table[1].month_name, c.month_name);
        EXPECT_STREQ(server_table[1].weekday_name, c.weekday_name);
    }
}

TEST_F(Requests, ConsolePrivilegeIsAlUnchanged) {
    struct Case {
        bool console_operator;
        int forced;  // an AL that no workstation gives, or -1
        uint8_t al;
    };
    // 00h means that the user has console rights and C6h that he hasn't. The forced 01h must come
    // back as 01h, which shows that the answer is neither turned into a flag nor matched against
    // known codes.
    const Case cases[] = {{true, -1, 0x00}, {false, -1, 0xC6}, {true, 0x01, 0x01}};
    for (const Case& c : cases) {
        // This shell hides the fixture's, so an AL forced in one case can't carry over into
        // another.
        FakeShell shell;
        start(shell);
        shell.ws.console_operator = c.console_operator;
        if (c.forced >= 0) shell.forced_al["E3:C8"] = static_cast<uint8_t>(c.forced);
        EXPECT_EQ(check_console_privilege(), c.al);
    }
}

TEST_F(Requests, LocalDateFillsBothRecords) {
    struct Case {
        DosDate date;
        uint8_t two_digits;
        const char* month_name;
        const char* weekday_name;
    };
    // local_clock keeps the full year, while pc_line gets the year modulo 100: 2000 becomes 0 and
    // 2003 becomes 3. Month 13 and weekday 9 give empty names, and their numbers still reach
    // local_clock unchanged.
    const Case cases[] = {
        {{2000, 1, 1, 6}, 0, "January  ", "Saturday "},
        {{1995, 3, 14, 2}, 95, "March    ", "Tuesday  "},
        {{2003, 9, 3, 3}, 3, "September", "Wednesday"},
        {{2099, 12, 31, 4}, 99, "December ", "Thursday "},
        {{1980, 13, 1, 9}, 80, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.year);
        start(shell);
        shell.set_date(c.date);
        fill_with_marker(pc_line);
        fill_with_marker(local_clock);
        read_local_date();
        EXPECT_EQ(only_call().regs.ah, 0x2A);
        EXPECT_EQ(local_clock.year, c.date.year);
        EXPECT_EQ(local_clock.month, c.date.month);
        EXPECT_EQ(local_clock.day, c.date.day);
        EXPECT_EQ(local_clock.weekday, c.date.weekday);
        EXPECT_EQ(pc_line.year, c.two_digits);
        EXPECT_EQ(pc_line.day, c.date.day);
        EXPECT_STREQ(pc_line.month_name, c.month_name);
        EXPECT_STREQ(pc_line.weekday_name, c.weekday_name);
        EXPECT_EQ(local_clock.hour, marker);  // the date leaves the time alone
        EXPECT_EQ(pc_line.hour, marker);
    }
}

TEST_F(Requests, LocalTimeFillsBothRecordsAndHundredthsOnlyTheClock) {
    shell.set_time({23, 58, 41, 99});
    fill_with_marker(pc_line);
    fill_with_marker(local_clock);
    read_local_time();
    EXPECT_EQ(only_call().regs.ah, 0x2C);
    EXPECT_EQ(local_clock.hour, 23);
    EXPECT_EQ(local_clock.minute, 58);
    EXPECT_EQ(local_clock.second, 41);
    EXPECT_EQ(local_clock.hundredths, 99);
    EXPECT_EQ(pc_line.hour, 23);
    EXPECT_EQ(pc_line.minute, 58);
    EXPECT_EQ(pc_line.second, 41);
    // The time read leaves the date fields alone, just as the date read leaves the time fields.
    // The two can therefore be called in either order without one undoing the other.
    EXPECT_EQ(local_clock.day, marker);
    EXPECT_EQ(pc_line.day, marker);
}

TEST_F(Requests, DosVersionGoesToThePcLine) {
    shell.ws.dos_major = 6;
    shell.ws.dos_minor = 22;
    read_dos_version();
    const ShellCall& call = only_call();
    EXPECT_EQ(call.regs.ah, 0x30);
    EXPECT_EQ(call.regs.al, 0x01);
    EXPECT_EQ(pc_line.version, 6);
    EXPECT_EQ(pc_line.subversion, 22);
}

// The function works on its argument alone, so this test needs no fixture and no shell. 00FFh
// becoming FF00h shows that the low byte moves up whole and leaves zeros behind.
TEST(SwapWordBytes, ExchangesTheTwoBytes) {
    EXPECT_EQ(swap_word_bytes(0x1234), 0x3412);
    EXPECT_EQ(swap_word_bytes(0), 0);
    EXPECT_EQ(swap_word_bytes(0x00FF), 0xFF00);
}

// The set: its reads, the packet from the PC's clock, and its result.
TEST_F(Requests, SetSendsThePcClockAsSevenBytes) {
    struct Case {
        DosDate date;
        DosTime time;
        Bytes packet;
    };
    // The length 7 counts the function byte CAh and six bytes of date and time; weekday and
    // hundredths aren't sent. 1995 goes out as 95, 5Fh, and 2000 as 00. 23:59:58 becomes 17 3B 3A.
    // The 50 hundredths of the second case are dropped, not rounded up to a second.
    const Case cases[] = {
        {{1995, 3, 14, 2}, {9, 5, 7, 0}, {0x07, 0x00, 0xCA, 0x5F, 0x03, 0x0E, 0x09, 0x05, 0x07}},
        {{2000, 1, 1, 6}, {0, 0, 0, 50}, {0x07, 0x00, 0xCA, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}},
        {{2005, 12, 31, 6}, {23, 59, 58, 0}, {0x07, 0x00, 0xCA, 0x05, 0x0C, 0x1F, 0x17, 0x3B, 0x3A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.year);
        FakeShell shell;
        start(shell);
        shell.set_date(c.date);
        shell.set_time(c.time);
        // A set between equal clocks sends nothing. The first case has the PC at 09:05:07, the
        // very time the fake's server starts with, so without this line the last call in the log
        // would not be the set.
        shell.clock()[5] = 30;  // the server differs in its seconds
        EXPECT_EQ(set_server_clock(), 0);
        // Calling back() on an empty vector is undefined, so the test has to stop here if no call
        // was made.
        ASSERT_FALSE(shell.log.empty());
        const ShellCall& set = shell.log.back();
        EXPECT_EQ(set.name, "E3:CA");
        EXPECT_EQ(set.regs.ah, 0xE3);
        EXPECT_EQ(set.regs.ds, data_segment());
        EXPECT_EQ(set.regs.es, data_segment());
        EXPECT_EQ(set.request, c.packet);
        EXPECT_EQ(set.reply_preset, (Bytes{0x00, 0x00}));
    }
}

TEST_F(Requests, SetReadsBothClocksBeforeItSends) {
    shell.clock()[5] = 30;
    set_server_clock();
    // The first 2C and 2A are reads of the set itself. The 2A, 2C, E7 after them are the same
    // sequence that clocks_differ makes, and the packet goes out only when that comparison finds a
    // difference.
    EXPECT_EQ(shell.names(), (Names{"2C", "2A", "2A", "2C", "E7", "E3:CA"}));
}

TEST_F(Requests, SetHandsBackTheRefusal) {
    shell.clock()[5] = 30;
    // With the automatic result off, the fake answers with the fixed code below. The set must pass
    // C6h on unchanged, and the request still counts as one set even though it was refused.
    shell.ws.set_result_auto = false;
    shell.ws.set_result = 0xC6;
    EXPECT_EQ(set_server_clock(), 0xC6);
    EXPECT_EQ(shell.ws.sets, 1u);
}

TEST_F(Requests, SetSendsNothingWhenTheClocksAgree) {
    shell.clock()[5] = 9;   // 09:05:09 as the PC
    shell.clock()[6] = 5;   // a weekday of its own takes no part
    shell.forced_al["E7"] = 0xFF;  // and what the date and time read leaves in AL counts for nothing
    shell.ws.pc_clock.hundredths = 99;
    // 0 is also the result of a set that succeeded, so the result alone doesn't tell whether a
    // packet was sent. The count of sets and the list of calls do.
    EXPECT_EQ(set_server_clock(), 0);
    EXPECT_EQ(shell.ws.sets, 0u);
    EXPECT_EQ(shell.names(), (Names{"2C", "2A", "2A", "2C", "E7"}));
}

// Both clock tests against the same pair of clocks.
TEST_F(Requests, ClockTests) {
    struct Case {
        const char* what;
        DosDate date;
        DosTime time;
        uint8_t server[7];  // year, month, day, hour, minute, second, weekday
        uint16_t back, differ;
    };
    // "back" is 1 when the server is later than the PC, so that a set would turn it back; "differ"
    // is 1 for a difference in either direction. Fields are weighed from the year down to the
    // second, and the first unequal one decides: 96-01-01 00:00:00 is later than 95-12-31 23:59:59
    // although every later field is smaller.
    const Case cases[] = {
        {"same second", {1995, 3, 14, 2}, {9, 5, 7, 0}, {95, 3, 14, 9, 5, 7, 2}, 0, 0},
        {"server a second behind", {1995, 3, 14, 2}, {10, 5, 0, 0}, {95, 3, 14, 10, 4, 59, 2}, 0, 1},
        {"server a second ahead", {1995, 3, 14, 2}, {10, 4, 59, 0}, {95, 3, 14, 10, 5, 0, 2}, 1, 1},
        {"year decides over later fields", {1995, 12, 31, 0}, {23, 59, 59, 0}, {96, 1, 1, 0, 0, 0, 1}, 1, 1},
        {"new year on the PC", {1996, 1, 1, 1}, {0, 0, 0, 0}, {95, 12, 31, 23, 59, 59, 0}, 0, 1},
        {"only the hour", {1995, 3, 14, 2}, {11, 5, 7, 0}, {95, 3, 14, 10, 5, 7, 2}, 0, 1},
        {"only the month, server ahead", {1995, 3, 14, 2}, {9, 5, 7, 0}, {95, 4, 14, 9, 5, 7, 5}, 1, 1},
        {"only the day, server behind", {1995, 3, 14, 2}, {9, 5, 7, 0}, {95, 3, 13, 9, 5, 7, 1}, 0, 1},
        {"only the minute, server ahead", {1995, 3, 14, 2}, {9, 5, 7, 0}, {95, 3, 14, 9, 6, 7, 2}, 1, 1},
        {"hundredths take no part", {1995, 3, 14, 2}, {10, 0, 0, 99}, {95, 3, 14, 10, 0, 0, 2}, 0, 0},
        {"weekdays take no part", {1995, 3, 14, 2}, {10, 0, 0, 0}, {95, 3, 14, 10, 0, 0, 6}, 0, 0},
        // Across the century the server's year is read within 50 years of the PC's.
        {"PC in 2000, server in 1999", {2000, 1, 1, 6}, {0, 0, 0, 0}, {99, 12, 31, 23, 59, 59, 5}, 0, 1},
        {"PC in 1999, server in 2000", {1999, 12, 31, 5}, {23, 59, 59, 0}, {0, 1, 1, 0, 0, 0, 6}, 1, 1},
        {"PC in 2005, server 79 is 1979", {2005, 6, 1, 3}, {12, 0, 0, 0}, {79, 6, 1, 12, 0, 0, 3}, 0, 1},
        {"PC in 2005, server 80 is 1980", {2005, 6, 1, 3}, {12, 0, 0, 0}, {80, 6, 1, 12, 0, 0, 3}, 0, 1},
        {"PC in 2085, server 85 a day ahead", {2085, 1, 1, 1}, {12, 0, 0, 0}, {85, 1, 2, 12, 0, 0, 2}, 1, 1},
        {"PC in 2080, server 80 a day behind", {2080, 1, 2, 2}, {12, 0, 0, 0}, {80, 1, 1, 12, 0, 0, 1}, 0, 1},
        {"2000 against 00", {2000, 2, 29, 2}, {1, 2, 3, 0}, {0, 2, 29, 1, 2, 3, 2}, 0, 0},
        {"1980 against 80", {1980, 1, 1, 2}, {0, 0, 0, 0}, {80, 1, 1, 0, 0, 0, 2}, 0, 0},
        {"2079 against 79", {2079, 12, 31, 0}, {23, 59, 59, 0}, {79, 12, 31, 23, 59, 59, 0}, 0, 0},
        // The comparison keeps two digits for the question whether to set at all.
        {"a century apart", {2095, 3, 14, 2}, {9, 5, 7, 0}, {95, 3, 14, 9, 5, 7, 2}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(shell);
        shell.set_date(c.date);
        shell.set_time(c.time);
        std::memcpy(shell.clock(), c.server, 7);
        // Both tests promise only zero or nonzero, so the results are reduced to true or false
        // before comparing.
        EXPECT_EQ(clock_would_go_back() != 0, c.back != 0);
        EXPECT_EQ(clocks_differ() != 0, c.differ != 0);
    }
}

// The server's two digits stand for the year within 50 years of the PC's:
// from 50 years before it up to 49 after. The dates are the same otherwise,
// so the year alone decides.
TEST_F(Requests, BackwardCheckReadsTheServerYearWithinFiftyYearsOfThePcs) {
    struct Case {
        uint16_t pc_year;
        uint8_t server_year;
        uint16_t read_as;
    };
    // Most cases sit on the edges of the window. For a PC in 1995 it runs from 1945 to 2044, so 44
    // is read as 2044 and 45 as 1945. A distance of exactly 50 counts as the past: 50 against 2000
    // is 1950, not 2050. For a year byte past 99, 168 gives 68 and, from 2019, the year 2068,
    // while 169 gives 69 and falls back to 1969.
    const Case cases[] = {
        {1980, 30, 1930}, {1980, 29, 2029}, {1980, 80, 1980}, {1980, 79, 1979},
        {1995, 5, 2005},  {1995, 44, 2044}, {1995, 45, 1945},
        {1999, 0, 2000},  {1999, 48, 2048}, {1999, 49, 1949},
        {2000, 99, 1999}, {2000, 49, 2049}, {2000, 50, 1950},
        {2026, 99, 1999}, {2026, 75, 2075}, {2026, 76, 1976},
        {2049, 99, 1999}, {2049, 98, 2098},
        {2050, 0, 2000},  {2050, 99, 2099},
        {2079, 80, 2080}, {2079, 29, 2029}, {2079, 28, 2128},
        {2080, 80, 2080}, {2080, 30, 2030}, {2080, 29, 2129}, {2080, 79, 2079},
        {2085, 85, 2085}, {2085, 35, 2035}, {2085, 34, 2134},
        {2099, 49, 2049}, {2099, 48, 2148}, {2099, 0, 2100}, {2099, 99, 2099},
        // A year byte past 99, which no server sends, counts by its last two
        // digits.
        {2019, 126, 2026}, {2019, 255, 2055}, {2019, 168, 2068}, {2019, 169, 1969}, {2095, 105, 2105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PC " << c.pc_year << ", server " << int(c.server_year));
        start(shell);
        shell.set_date({c.pc_year, 6, 15, 0});
        shell.set_time({12, 0, 0, 0});
        const uint8_t server[7] = {c.server_year, 6, 15, 12, 0, 0, 0};
        std::memcpy(shell.clock(), server, 7);
        // Month, day and time are equal, so the set would go back exactly when the year read is
        // greater: 0 against 1999 is 2000 and warns, 49 against 1999 is 1949 and doesn't.
        EXPECT_EQ(clock_would_go_back() != 0, c.read_as > c.pc_year);
        EXPECT_EQ(clocks_differ() != 0, c.server_year != c.pc_year % 100);  // the byte, as the set sends two digits
    }
}

TEST_F(Requests, ClockTestsReadDateTimeAndServerInThatOrder) {
    // The clock tests take no connection as an argument; they use current_connection to choose the
    // row. A number other than the connection 1 of most tests shows that it is really looked up.
    current_connection = 4;
    fill_with_marker(server_table[4]);
    clock_would_go_back();
    clocks_differ();
    // The second test repeats all three reads instead of reusing what the first one fetched, so
    // each answer rests on clocks read at that moment.
    EXPECT_EQ(shell.names(), (Names{"2A", "2C", "E7", "2A", "2C", "E7"}));
    // The server's row of the current connection holds what was compared.
    EXPECT_EQ(server_table[4].second, 7);
    EXPECT_EQ(pc_line.second, 9);
}

}  // namespace
