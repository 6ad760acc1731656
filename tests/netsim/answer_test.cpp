// How the simulated workstation answers each service: registers, the bytes
// of the reply buffers, and what it leaves alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sim::canary;
using sim::data_seg;
using sim::extra_seg;
using sim::reply_at;

// Each packet begins with a length word, low byte first, counting the bytes after it. These three
// requests carry nothing but the subfunction, so the word is 1.
const Bytes access_level_packet = {1, 0, bindery_access_level};
const Bytes server_info_packet = {1, 0, server_information};
const Bytes console_packet = {1, 0, console_privileges};
// The length word is 7: the subfunction and six clock bytes. The year goes in as two digits, 95
// for 1995.
Bytes set_packet(uint8_t yy, uint8_t mo, uint8_t dd, uint8_t hh, uint8_t mi, uint8_t ss) {
    return {7, 0, set_server_date_time, yy, mo, dd, hh, mi, ss};
}
// A length word of zero, a reply buffer with no room for data. Tests read three bytes back to see
// that the one after the word is still the canary.
const Bytes empty_reply = {0, 0};

// Fixture for tests that load a workstation file, send one request at a time and look at the
// outcome. The registers come back in the outcome, while buffers are read from the simulated
// machine's memory, which sim::reset() prepares before each test.
class NetsimAnswer : public ::testing::Test {
protected:
    void SetUp() override { sim::reset(); }
    // Parses into the same workstation each time. The table-driven tests load repeatedly and count
    // on a key missing from the new text being back at its default, not at what the previous case
    // set.
    void load(const std::string& text) { sim::parse(text, *ws); }
    sim::Outcome send(const DosRequest& in) { return sim::send(*ws, in); }
    sim::Outcome e3(const Bytes& packet, const Bytes& reply) { return send(sim::e3_request(packet, reply)); }
    // BX, CX and DX get recognisable values, so that a test can tell a register the service filled
    // from one it left alone.
    sim::Outcome dos(uint8_t ah, uint8_t al = 0) {
        DosRequest in{};
        in.ah = ah;
        in.al = al;
        in.bx = 0x4444;
        in.cx = 0x5555;
        in.dx = 0x6666;
        return send(in);
    }
    // AL is preset to 77h because E7h answers in the buffer at DS:DX and must leave AX as it was.
    // Eight bytes are read back: the seven of the clock and one beyond, which shows an overrun.
    sim::Outcome server_clock(Bytes* bytes) {
        DosRequest in{};
        in.ah = shell_server_clock;
        in.al = 0x77;
        in.ds = data_seg;
        in.dx = 0x0400;
        sim::Outcome o = send(in);
        *bytes = sim::machine().load(data_seg, 0x0400, 8);
        return o;
    }
    // Reads from the start of the reply buffer, length word included, so the data begins at index
    // 2. A count one larger than the buffer brings in the canary behind it.
    Bytes reply(uint16_t count) { return sim::machine().load(extra_seg, reply_at, count); }

    std::unique_ptr<Workstation> ws = std::make_unique<Workstation>();
};

// ------------------------------------------------------------ DOS services

TEST_F(NetsimAnswer, FrozenPcClockAnswersDateAndTime) {
    load("pc_clock = 1995-03-14 09:05:09.37");
    sim::Outcome date = dos(dos_get_date);
    ASSERT_TRUE(date.answered);
    EXPECT_EQ(date.out.cx, 1995);
    // Month 3 and day 14 give 03h and 0Eh.
    EXPECT_EQ(date.out.dx, 0x030E);    // DH month, DL day
    EXPECT_EQ(date.out.ax, make_word(dos_get_date, 2));  // AH kept, AL Tuesday
    EXPECT_EQ(date.out.bx, 0x4444);
    // Answering a DOS service is not a change of the workstation, unlike the shell requests below
    // that expect changed to be true.
    EXPECT_FALSE(date.changed);

    sim::Outcome time = dos(dos_get_time);
    ASSERT_TRUE(time.answered);
    EXPECT_EQ(time.out.cx, 0x0905);    // CH hour, CL minute
    // Second 9 is 09h and hundredth 37 is 25h, hence 0925h.
    EXPECT_EQ(time.out.dx, 0x0925);    // DH second, DL hundredths
    EXPECT_EQ(time.out.ax, make_word(dos_get_time, 0x00));
    EXPECT_FALSE(time.changed);

    // Frozen: the same on every call, and the host's clock is never asked.
    EXPECT_EQ(dos(dos_get_time).out.dx, 0x0925);
    EXPECT_EQ(sim::machine().clock_reads, 0);
}

TEST_F(NetsimAnswer, DosVersionAnswersMajorInAlMinorInAh) {
    load("dos_version = 6.22");
    sim::Outcome o = dos(dos_get_version, version_flag_in_bh);
    ASSERT_TRUE(o.answered);
    // The digits after the point are a decimal number: 22 is 16h in AH, with major version 6 in
    // AL.
    EXPECT_EQ(o.out.ax, 0x1606);
    EXPECT_EQ(o.out.bx, 0x4444);
}

TEST_F(NetsimAnswer, WhatTheFileLeavesOpenGoesOnToDos) {
    // Neither pc_clock nor dos_version is given, so even the date, time and version calls must
    // pass through with AX untouched.
    load("shell = loaded");
    // E4h: a shell function that the simulator does not know.
    const uint8_t functions[] = {dos_get_date, dos_get_time, dos_get_version, dos_open, dos_exit, 0xE4};
    for (uint8_t ah : functions) {
        SCOPED_TRACE(ah);
        sim::Outcome o = dos(ah, 0x01);
        EXPECT_FALSE(o.answered);
        EXPECT_FALSE(o.changed);
        EXPECT_EQ(o.out.ax, make_word(ah, 0x01));
    }
    EXPECT_EQ(ws->request_count, 0u);
}

// ------------------------------------------------------------ no shell

TEST_F(NetsimAnswer, WithoutShellNoShellServiceIsAnswered) {
    // The file also sets a connection id and a server clock, which a loaded shell would answer
    // with. Silence here therefore comes from the absent shell and not from missing values.
    load("shell = absent\nconnection_id = 5\nserver_clock = 1995-03-14 09:05:07");
    EXPECT_FALSE(e3(access_level_packet, {5, 0, 0, 0, 0, 0, 0}).answered);
    EXPECT_EQ(reply(7), (Bytes{5, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(e3(set_packet(95, 3, 14, 9, 5, 9), empty_reply).answered);
    Bytes clock;
    EXPECT_FALSE(server_clock(&clock).answered);
    EXPECT_EQ(clock, Bytes(8, canary));
    EXPECT_FALSE(dos(shell_connection, preferred_connection).answered);
    EXPECT_EQ(ws->request_count, 0u);
    // The set request must leave no trace either: it is neither counted as a set nor listed as a
    // request.
    EXPECT_EQ(ws->sets, 0u);
    EXPECT_EQ(ws->changed, 0u);
}

// ------------------------------------------------------------ E3h 46h

TEST_F(NetsimAnswer, AccessLevelFillsLevelAndObjectIdHighByteFirst) {
    // Four different bytes in the object id make their order visible in the reply, and a level
    // other than the default 11h shows that the file's value is used.
    load("shell = loaded\nobject_id = 0x12345678\naccess_level = 0x31");
    sim::Outcome o = e3(access_level_packet, {5, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(o.answered);
    EXPECT_TRUE(o.changed);
    EXPECT_EQ(o.out.ax, make_word(shell_packet_request, 0x00));
    EXPECT_EQ(o.out.bx, 0x1111);
    EXPECT_EQ(o.out.si, sim::packet_at);
    EXPECT_EQ(o.out.di, reply_at);
    // The length word stays 5 as the caller wrote it. Behind it come one byte of level and four of
    // object id, which fill the five exactly, so the eighth byte is still the canary.
    EXPECT_EQ(reply(8), (Bytes{5, 0, 0x31, 0x12, 0x34, 0x56, 0x78, canary}));
    EXPECT_EQ(sim::machine().load(data_seg, sim::packet_at, 4), (Bytes{1, 0, bindery_access_level, canary}));
}

TEST_F(NetsimAnswer, AccessLevelDefaults) {
    load("shell = loaded");
    e3(access_level_packet, {5, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(reply(7), (Bytes{5, 0, 0x11, 0, 0, 0, 1}));
}

TEST_F(NetsimAnswer, AccessLevelFailureLeavesTheReplyBuffer) {
    // A result other than zero goes to AL, and then no data is written, not even the level.
    load("shell = loaded\naccess_result = 0xFF");
    sim::Outcome o = e3(access_level_packet, {5, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(o.out.ax, make_word(shell_packet_request, 0xFF));
    EXPECT_EQ(reply(7), (Bytes{5, 0, 0, 0, 0, 0, 0}));
}

// The caller's length word says how much the buffer takes.
TEST_F(NetsimAnswer, ReplyBuffersTakeNoMoreThanTheirLengthWord) {
    load("shell = loaded\nobject_id = 0x12345678\nserver_name = ABCDEF");
    struct Case {
        Bytes packet;
        uint16_t room;
        Bytes want;  // the buffer after the call, length word and one byte beyond included
    };
    // With room for 2, the level and the first id byte are stored and the rest is cut off. Room
    // for 300 is 012Ch, so the word reads 2C 01, yet no more than the five bytes there are get
    // written. The length word itself stays as it was in all four cases.
    const Case cases[] = {
        {access_level_packet, 0, {0, 0, canary}},
        {access_level_packet, 2, {2, 0, 0x11, 0x12, canary}},
        {access_level_packet, 300, {0x2C, 1, 0x11, 0x12, 0x34, 0x56, 0x78, canary}},
        {server_info_packet, 3, {3, 0, 'A', 'B', 'C', canary}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        // The cases share one buffer. Without a fresh one, id bytes from the 300 case could stand
        // where the last case expects the canary.
        sim::reset();
        e3(c.packet, {low_byte(c.room), high_byte(c.room)});
        EXPECT_EQ(reply(static_cast<uint16_t>(c.want.size())), c.want);
    }
}

// ------------------------------------------------------------ E3h 11h

TEST_F(NetsimAnswer, ServerInfoFillsNameLevelAndCounts) {
    load("shell = loaded\nserver_name = MAIN SERVER\nversion = 4\nsubversion = 0x0B\n"
         "max_connections = 0x1234\nconnections_in_use = 5");
    Bytes buffer(130, 0xAA);
    // 128 bytes follow the length word, which makes the 130 of the buffer.
    buffer[0] = 128;
    buffer[1] = 0;
    sim::Outcome o = e3(server_info_packet, buffer);
    ASSERT_TRUE(o.answered);
    EXPECT_EQ(o.out.ax, make_word(shell_packet_request, 0x00));
    Bytes got = reply(131);
    // Starting from what was sent keeps the AAh filler in the expected bytes, so a write past the
    // last count, at index 55, would show.
    Bytes want = buffer;
    const std::string name = "MAIN SERVER";
    // The name field is 48 bytes wide, and the unused part must be zeros, not old buffer contents.
    for (size_t i = 0; i < 48; ++i) want[2 + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
    want[50] = 4;
    want[51] = 0x0B;
    want[52] = 0x12;
    want[53] = 0x34;
    want[54] = 0x00;
    want[55] = 0x05;
    want.push_back(canary);  // bytes 56-129 are further facts the shell does not fake
    EXPECT_EQ(got, want);
}

TEST_F(NetsimAnswer, ServerInfoNameOfFortySevenBytesKeepsItsZero) {
    // The longest name that leaves room for a zero in the 48-byte field: letters at 2 to 48, the
    // zero at 49, and the version, 3 by default, at 50.
    const std::string name(47, 'Z');
    load("shell = loaded\nserver_name = " + name);
    Bytes buffer(130, 0xAA);
    buffer[0] = 128;
    e3(server_info_packet, buffer);
    Bytes got = reply(51);
    EXPECT_EQ(std::string(got.begin() + 2, got.begin() + 49), name);
    EXPECT_EQ(got[49], 0);
    EXPECT_EQ(got[50], 3);
}

TEST_F(NetsimAnswer, ServerInfoFailureLeavesTheReplyBuffer) {
    load("shell = loaded\nserver_info_result = 0x89");
    Bytes buffer(130, 0xAA);
    buffer[0] = 128;
    buffer[1] = 0;
    sim::Outcome o = e3(server_info_packet, buffer);
    EXPECT_EQ(o.out.ax, make_word(shell_packet_request, 0x89));
    EXPECT_EQ(reply(130), buffer);
}

// ------------------------------------------------------------ E3h C8h, CAh

TEST_F(NetsimAnswer, ConsoleRightsAndSetResult) {
    struct Case {
        const char* file;
        uint8_t console_al, set_al;
    };
    // Without set_result, or with auto, the set request answers as the console rights do: 00h for
    // an operator, C6h otherwise. A number overrides that in both directions: 0 accepts the set
    // without rights, and FFh refuses it despite them.
    const Case cases[] = {
        {"", 0x00, 0x00},
        {"console_operator = yes", 0x00, 0x00},
        {"console_operator = no", 0xC6, 0xC6},
        {"console_operator = no\nset_result = auto", 0xC6, 0xC6},
        {"console_operator = no\nset_result = 0", 0xC6, 0x00},
        {"console_operator = yes\nset_result = 0xFF", 0x00, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sim::reset();
        load(std::string("shell = loaded\n") + c.file);
        sim::Outcome console = e3(console_packet, empty_reply);
        EXPECT_EQ(console.out.ax, make_word(shell_packet_request, c.console_al));
        EXPECT_EQ(reply(3), (Bytes{0, 0, canary}));
        sim::Outcome set = e3(set_packet(95, 3, 14, 9, 5, 9), empty_reply);
        EXPECT_EQ(set.out.ax, make_word(shell_packet_request, c.set_al));
        EXPECT_EQ(reply(3), (Bytes{0, 0, canary}));
    }
}

TEST_F(NetsimAnswer, UnknownSubfunctionGoesOnAndIsNotListed) {
    load("shell = loaded");
    // AL comes out as 5Ah and not as a result code, since a subfunction the simulator does not
    // know is handed on with its registers as they were.
    sim::Outcome o = e3({1, 0, 0x12}, {0, 0});
    EXPECT_FALSE(o.answered);
    EXPECT_FALSE(o.changed);
    EXPECT_EQ(o.out.ax, make_word(shell_packet_request, 0x5A));
    EXPECT_EQ(ws->request_count, 0u);
}

// ------------------------------------------------------------ E7h

TEST_F(NetsimAnswer, ServerClockAnswers) {
    struct Case {
        const char* file;
        PcClock host;  // the PC's own clock, used when the file freezes none
        Bytes want;    // seven bytes and the one beyond
    };
    const PcClock host_1995{1995, 3, 14, 2, 9, 5, 9, 55};
    // The last of the seven bytes is the weekday with Sunday as 0, and the year is taken within
    // its century. Raw bytes come back unchecked, month 13 and hour 25 included. An offset of
    // 86400 moves one day, from Tuesday the 14th to Wednesday the 15th. 31536000 is 365 days, from
    // Saturday 2078-12-31 to Sunday 2079-12-31.
    const Case cases[] = {
        {"server_clock = 1995-03-14 09:05:07", host_1995, {95, 3, 14, 9, 5, 7, 2, canary}},
        {"server_clock = 2000-01-01 00:00:00", host_1995, {0, 1, 1, 0, 0, 0, 6, canary}},
        {"server_clock_bytes = 95 13 32 25 61 61 9", host_1995, {95, 13, 32, 25, 61, 61, 9, canary}},
        // Running: the PC's clock, hundredths dropped, moved by the offset.
        {"", host_1995, {95, 3, 14, 9, 5, 9, 2, canary}},
        {"server_offset = -2", host_1995, {95, 3, 14, 9, 5, 7, 2, canary}},
        {"server_offset = 86400", host_1995, {95, 3, 15, 9, 5, 9, 3, canary}},
        {"server_offset = 1", {1999, 12, 31, 5, 23, 59, 59, 0}, {0, 1, 1, 0, 0, 0, 6, canary}},
        {"server_offset = -1", {2000, 3, 1, 3, 0, 0, 0, 0}, {0, 2, 29, 23, 59, 59, 2, canary}},
        {"server_offset = 31536000", {2078, 12, 31, 6, 12, 0, 0, 0}, {79, 12, 31, 12, 0, 0, 0, canary}},
        // A frozen PC clock drives a running server clock too.
        {"pc_clock = 1996-01-01 00:00:00.00\nserver_offset = -1", host_1995, {95, 12, 31, 23, 59, 59, 0, canary}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sim::reset();
        // The host clock is set after the reset, so that the case's own clock is in place when the
        // request reads it.
        sim::machine().clock = c.host;
        load(std::string("shell = loaded\n") + c.file);
        Bytes got;
        sim::Outcome o = server_clock(&got);
        ASSERT_TRUE(o.answered);
        EXPECT_TRUE(o.changed);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(o.out.ax, make_word(shell_server_clock, 0x77));  // nothing but the buffer
        // Frozen clocks answer the same again.
        if (ws->clock_kind != server_clock_running) {
            server_clock(&got);
            EXPECT_EQ(got, c.want);
        }
    }
}

// A running clock is calendar arithmetic across every offset the file
// takes: before 1980, past 2099 (2100 is no leap year), to either end of
// the 32-bit range, never a count that wraps.
TEST_F(NetsimAnswer, RunningServerClockNeverWraps) {
    struct Case {
        const char* pc_clock;
        const char* offset;
        Bytes want;  // yy mm dd hh mi ss weekday
    };
    // The second case's one second reaches 2100-01-01 00:00:00. The third adds 5097600 more, which
    // is 59 days: 31 for January and 28 for February, so the answer is March 1 and not February
    // 29. The largest negative offset from 1980 lands in 1911, given as 11.
    const Case cases[] = {
        {"1980-01-01 00:00:00.00", "-1", {79, 12, 31, 23, 59, 59, 1}},
        {"2099-12-31 23:59:59.00", "1", {0, 1, 1, 0, 0, 0, 5}},
        {"2099-12-31 23:59:59.00", "5097601", {0, 3, 1, 0, 0, 0, 1}},
        {"2099-12-31 23:59:59.00", "2147483647", {68, 1, 20, 3, 14, 6, 3}},
        {"2099-12-31 23:59:59.00", "-2147483648", {31, 12, 13, 20, 45, 51, 6}},
        {"1980-01-01 00:00:00.00", "-2147483648", {11, 12, 13, 20, 45, 52, 3}},
        {"1980-01-01 00:00:00.00", "2147483647", {48, 1, 19, 3, 14, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pc_clock) + " " + c.offset);
        // The PC clock comes from the file here, so the host's clock plays no part and the loop
        // needs no reset.
        load(std::string("shell = loaded\npc_clock = ") + c.pc_clock + "\nserver_offset = " + c.offset);
        Bytes got;
        server_clock(&got);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + 7), c.want);
    }
}

// ------------------------------------------------------------ F0h

TEST_F(NetsimAnswer, ConnectionIdOnlyForAl01) {
    load("shell = loaded\nconnection_id = 7");
    sim::Outcome o = dos(shell_connection, preferred_connection);
    ASSERT_TRUE(o.answered);
    EXPECT_EQ(o.out.ax, make_word(shell_connection, 7));
    EXPECT_EQ(o.out.bx, 0x4444);
    // Other values of AL are different functions of F0h. They go on unanswered and are not listed,
    // which leaves the count at 1.
    EXPECT_FALSE(dos(shell_connection, 0x00).answered);
    EXPECT_FALSE(dos(shell_connection, 0x02).answered);
    EXPECT_EQ(ws->request_count, 1u);
}

// ------------------------------------------------------------ requests

TEST_F(NetsimAnswer, EveryShellRequestIsListedInOrder) {
    // One request is already in the file, and new ones must be appended behind it.
    load("shell = loaded\nrequests = E7");
    e3(access_level_packet, {5, 0, 0, 0, 0, 0, 0});
    dos(shell_connection, preferred_connection);
    e3(server_info_packet, {128, 0});
    Bytes clock;
    server_clock(&clock);
    e3(console_packet, empty_reply);
    e3(set_packet(95, 3, 14, 9, 5, 9), empty_reply);
    dos(dos_get_date);  // DOS's own services are not the shell's
    dos(dos_get_version);
    // The first entry is the one from the file, and the six others follow the calls above. The two
    // DOS calls add nothing.
    const uint8_t want[] = {request_server_clock, request_access_level, request_connection_id,
                            request_server_info, request_server_clock, request_console_rights,
                            request_set_clock};
    // The elements are single bytes, so sizeof gives their number. A wrong count ends the test
    // here, before the loop compares entries that were never listed.
    ASSERT_EQ(ws->request_count, sizeof want);
    for (size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(ws->requests[i], want[i]) << i;
}

}  // namespace
