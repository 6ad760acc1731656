// What a set request (E3h CAh) changes: the count and the recorded packet
// always, and the server's clock when the server accepts it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim_host.h"

namespace {

using Bytes = std::vector<uint8_t>;

class NetsimSet : public ::testing::Test {
protected:
    void SetUp() override { sim::reset(); }
    void load(const std::string& text) { sim::parse("shell = loaded\n" + text, *ws); }
    sim::Outcome set(uint8_t yy, uint8_t mo, uint8_t dd, uint8_t hh, uint8_t mi, uint8_t ss) {
        return sim::send(*ws, sim::e3_request({7, 0, set_server_date_time, yy, mo, dd, hh, mi, ss}, {0, 0}));
    }
    Bytes server_clock() {
        DosRequest in{};
        in.ah = shell_server_clock;
        in.ds = sim::data_seg;
        in.dx = 0x0400;
        sim::send(*ws, in);
        return sim::machine().load(sim::data_seg, 0x0400, 7);
    }
    bool was_changed(NetsimKey key) const { return (ws->changed >> key) & 1; }

    std::unique_ptr<Workstation> ws = std::make_unique<Workstation>();
};

// The sent two-digit year is the full year within 50 years of the PC's
// clock: from 50 years before its year up to 49 after.
TEST_F(NetsimSet, AcceptedSetFreezesTheSentTimeWithinFiftyYearsOfThePc) {
    struct Case {
        uint16_t pc_year;
        uint8_t yy;
        uint16_t year;
        uint8_t weekday;  // of the 14th of March of that year
    };
    const Case cases[] = {
        {1995, 95, 1995, 2}, {1995, 80, 1980, 5}, {1995, 99, 1999, 0}, {1995, 0, 2000, 2},
        {1995, 5, 2005, 1},  {2030, 79, 2079, 2}, {1980, 80, 1980, 5}, {1980, 29, 2029, 3},
        {1999, 48, 2048, 6}, {2000, 49, 2049, 0}, {2000, 99, 1999, 0}, {2026, 99, 1999, 0},
        {2049, 98, 2098, 5}, {2049, 99, 1999, 0}, {2050, 99, 2099, 6}, {2050, 0, 2000, 2},
        {2079, 29, 2029, 3}, {2080, 30, 2030, 4}, {2085, 85, 2085, 3}, {2099, 49, 2049, 0},
        {2099, 99, 2099, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pc_year) + " " + std::to_string(c.yy));
        load("pc_clock = " + std::to_string(c.pc_year) + "-06-01 12:00:00.00\nserver_clock = 1990-01-01 00:00:00");
        sim::Outcome o = set(c.yy, 3, 14, 9, 5, 9);
        EXPECT_EQ(o.out.ax, make_word(shell_packet_request, 0x00));
        EXPECT_TRUE(o.changed);
        EXPECT_EQ(ws->clock_kind, server_clock_frozen);
        EXPECT_EQ(ws->server_clock.year, c.year);
        EXPECT_EQ(ws->server_clock.month, 3);
        EXPECT_EQ(ws->server_clock.day, 14);
        EXPECT_EQ(ws->server_clock.hour, 9);
        EXPECT_EQ(ws->server_clock.minute, 5);
        EXPECT_EQ(ws->server_clock.second, 9);
        EXPECT_EQ(server_clock(), (Bytes{c.yy, 3, 14, 9, 5, 9, c.weekday}));
        EXPECT_TRUE(was_changed(key_server_clock));
    }
}

// A year that the window puts before 1980 or after 2099 is none that the
// file's server_clock holds: the frozen clock stays, the set still counts.
TEST_F(NetsimSet, FrozenClockStaysForAYearOutsideTheFile) {
    struct Case {
        uint16_t pc_year;
        uint8_t yy;
    } cases[] = {{1980, 30}, {1999, 49}, {2000, 50}, {2079, 28}, {2080, 29}, {2099, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pc_year) + " " + std::to_string(c.yy));
        load("pc_clock = " + std::to_string(c.pc_year) + "-06-01 12:00:00.00\nserver_clock = 1990-01-01 00:00:00");
        sim::Outcome o = set(c.yy, 3, 14, 9, 5, 9);
        EXPECT_EQ(o.out.ax, make_word(shell_packet_request, 0x00));
        EXPECT_EQ(ws->sets, 1u);
        EXPECT_EQ(ws->server_clock.year, 1990);
        EXPECT_FALSE(was_changed(key_server_clock));
    }
}

TEST_F(NetsimSet, CountsAndRecordsEverySet) {
    load("console_operator = no\nsets = 41\nserver_clock = 1995-03-14 09:05:07");
    sim::Outcome o = set(95, 3, 14, 9, 5, 9);
    EXPECT_EQ(o.out.ax, make_word(shell_packet_request, 0xC6));
    EXPECT_TRUE(o.changed);
    EXPECT_EQ(ws->sets, 42u);
    EXPECT_EQ(Bytes(ws->last_set, ws->last_set + ws->last_set_length),
              (Bytes{0x07, 0x00, set_server_date_time, 0x5F, 0x03, 0x0E, 0x09, 0x05, 0x09}));
    // Refused: the server keeps its clock.
    EXPECT_EQ(server_clock(), (Bytes{95, 3, 14, 9, 5, 7, 2}));
    EXPECT_FALSE(was_changed(key_server_clock));

    set(96, 1, 2, 3, 4, 5);
    EXPECT_EQ(ws->sets, 43u);
    EXPECT_EQ(ws->last_set[3], 96);
}

// The count stops at its largest value: a set beyond never makes it 0.
TEST_F(NetsimSet, CountOfSetsStopsAtItsLargest) {
    load("sets = 4294967294");
    set(95, 3, 14, 9, 5, 9);
    EXPECT_EQ(ws->sets, 4294967295u);
    sim::Outcome o = set(95, 3, 14, 9, 5, 9);
    EXPECT_TRUE(o.changed);  // the packet is recorded all the same
    EXPECT_EQ(ws->sets, 4294967295u);
    EXPECT_EQ(sim::format(*ws).find("sets = 4294967295\n"), std::string("shell = loaded\n").size());
}

// The packet is recorded as long as its length word says, within what the
// record keeps.
TEST_F(NetsimSet, RecordsThePacketByItsLengthWord) {
    load("");
    struct Case {
        Bytes packet;
        size_t recorded;
    };
    const Case cases[] = {
        {{1, 0, set_server_date_time}, 3},
        {{9, 0, set_server_date_time, 95, 3, 14, 9, 5, 9, 0xAB, 0xCD}, 11},
        {{0xFF, 0xFF, set_server_date_time, 95, 3, 14, 9, 5, 9}, netsim_last_set_size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        sim::send(*ws, sim::e3_request(c.packet, {0, 0}));
        ASSERT_EQ(ws->last_set_length, c.recorded);
        for (size_t i = 0; i < c.packet.size() && i < c.recorded; ++i) EXPECT_EQ(ws->last_set[i], c.packet[i]);
    }
}

TEST_F(NetsimSet, RawClockBytesBecomeAServerClock) {
    load("server_clock_bytes = 95 13 32 25 61 61 9");
    set(95, 3, 14, 9, 5, 9);
    EXPECT_EQ(ws->clock_kind, server_clock_frozen);
    EXPECT_EQ(server_clock(), (Bytes{95, 3, 14, 9, 5, 9, 2}));
    EXPECT_EQ(sim::machine().clock_reads, 1);  // frozen: the PC's clock gives the century, nothing else
}

TEST_F(NetsimSet, RunningClockTakesTheOffsetThatReadsTheSentTime) {
    struct Case {
        const char* file;
        PcClock host;
        Bytes sent;  // yy mm dd hh mi ss
        int32_t offset;
    };
    const PcClock host_1995{1995, 3, 14, 2, 9, 5, 9, 99};
    const Case cases[] = {
        {"", host_1995, {95, 3, 14, 9, 5, 7}, -2},
        {"server_offset = 500", host_1995, {95, 3, 14, 9, 5, 7}, -2},
        {"", host_1995, {95, 3, 15, 9, 5, 9}, 86400},
        {"", {1999, 12, 31, 5, 23, 59, 59, 0}, {0, 1, 1, 0, 0, 0}, 1},
        // A frozen PC clock is the moment of the set.
        {"pc_clock = 2000-01-01 00:00:10.00", host_1995, {0, 1, 1, 0, 0, 0}, -10},
        // The sent year within 50 years of the PC's, as for a frozen clock.
        {"pc_clock = 2099-12-31 23:59:59.00", host_1995, {80, 1, 1, 0, 0, 0}, -631151999},
        {"pc_clock = 1990-06-01 12:00:00.00", host_1995, {50, 1, 1, 0, 0, 0}, -1275393600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sim::reset();
        sim::machine().clock = c.host;
        load(c.file);
        set(c.sent[0], c.sent[1], c.sent[2], c.sent[3], c.sent[4], c.sent[5]);
        EXPECT_EQ(ws->clock_kind, server_clock_running);
        EXPECT_TRUE(was_changed(key_server_offset));
        if (c.offset) EXPECT_EQ(ws->server_offset, c.offset);
        Bytes clock = server_clock();
        EXPECT_EQ(Bytes(clock.begin(), clock.begin() + 6), c.sent);
    }
}

TEST_F(NetsimSet, RunningClockGoesOnFromTheSetTime) {
    sim::machine().clock = PcClock{1995, 3, 14, 2, 9, 5, 9, 0};
    load("");
    set(95, 3, 14, 9, 5, 7);
    sim::machine().clock.minute = 6;  // a minute later on the PC
    EXPECT_EQ(server_clock(), (Bytes{95, 3, 14, 9, 6, 7, 2}));
}

// Values that make no date cannot become the clock; the set still counts.
TEST_F(NetsimSet, SentValuesThatMakeNoDateLeaveTheClock) {
    const Bytes bad[] = {{100, 1, 1, 0, 0, 0}, {95, 13, 1, 0, 0, 0}, {95, 2, 29, 0, 0, 0},
                         {95, 3, 0, 0, 0, 0},  {95, 3, 14, 24, 0, 0}, {95, 3, 14, 9, 60, 0},
                         {95, 3, 14, 9, 5, 60}};
    for (const char* file : {"server_clock = 1995-03-14 09:05:07", "server_offset = 5"}) {
        for (const Bytes& b : bad) {
            SCOPED_TRACE(file);
            SCOPED_TRACE(int(b[1]));
            load(file);
            sim::Outcome o = set(b[0], b[1], b[2], b[3], b[4], b[5]);
            EXPECT_EQ(o.out.ax, make_word(shell_packet_request, 0x00));
            EXPECT_EQ(ws->sets, 1u);
            EXPECT_FALSE(was_changed(key_server_clock));
            EXPECT_FALSE(was_changed(key_server_offset));
        }
    }
}

}  // namespace
