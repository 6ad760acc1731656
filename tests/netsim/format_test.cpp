// Writing the workstation file back: kept lines, changed values in place,
// new keys at the end, and a text that reads back to the same state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim_host.h"

namespace {

using Bytes = std::vector<uint8_t>;

class NetsimFormat : public ::testing::Test {
protected:
    void SetUp() override { sim::reset(); }
    void load(const std::string& text) { sim::parse(text, *ws); }
    void request(const Bytes& packet) { sim::send(*ws, sim::e3_request(packet, {5, 0, 0, 0, 0, 0, 0})); }
    void set(uint8_t yy, uint8_t mo, uint8_t dd, uint8_t hh, uint8_t mi, uint8_t ss) {
        request({7, 0, set_server_date_time, yy, mo, dd, hh, mi, ss});
    }
    void read_server_clock() {
        DosRequest in{};
        in.ah = shell_server_clock;
        in.ds = sim::data_seg;
        in.dx = 0x0400;
        sim::send(*ws, in);
    }

    std::unique_ptr<Workstation> ws = std::make_unique<Workstation>();
};

// Everything that a file can say, compared field by field.
void expect_same_state(const Workstation& a, const Workstation& b) {
    EXPECT_EQ(a.dos_major, b.dos_major);
    EXPECT_EQ(a.dos_minor, b.dos_minor);
    EXPECT_EQ(std::memcmp(&a.pc_clock, &b.pc_clock, sizeof a.pc_clock), 0);
    EXPECT_EQ(a.shell_loaded, b.shell_loaded);
    EXPECT_EQ(a.connection_id, b.connection_id);
    EXPECT_EQ(a.access_result, b.access_result);
    EXPECT_EQ(a.object_id, b.object_id);
    EXPECT_EQ(a.access_level, b.access_level);
    EXPECT_EQ(a.server_info_result, b.server_info_result);
    EXPECT_STREQ(a.server_name, b.server_name);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.subversion, b.subversion);
    EXPECT_EQ(a.max_connections, b.max_connections);
    EXPECT_EQ(a.connections_in_use, b.connections_in_use);
    EXPECT_EQ(a.console_operator, b.console_operator);
    EXPECT_EQ(a.set_result_auto, b.set_result_auto);
    EXPECT_EQ(a.set_result, b.set_result);
    EXPECT_EQ(a.clock_kind, b.clock_kind);
    if (a.clock_kind == server_clock_frozen)
        EXPECT_EQ(std::memcmp(&a.server_clock, &b.server_clock, sizeof a.server_clock), 0);
    if (a.clock_kind == server_clock_running) EXPECT_EQ(a.server_offset, b.server_offset);
    if (a.clock_kind == server_clock_raw)
        EXPECT_EQ(std::memcmp(a.server_clock_bytes, b.server_clock_bytes, 7), 0);
    EXPECT_EQ(a.sets, b.sets);
    EXPECT_EQ(Bytes(a.last_set, a.last_set + a.last_set_length), Bytes(b.last_set, b.last_set + b.last_set_length));
    EXPECT_EQ(Bytes(a.requests, a.requests + a.request_count), Bytes(b.requests, b.requests + b.request_count));
}

void expect_reads_back(const Workstation& ws) {
    std::string text = sim::format(ws);
    auto again = std::make_unique<Workstation>();
    sim::parse(text, *again);
    expect_same_state(ws, *again);
}

TEST_F(NetsimFormat, UnchangedFileComesBackByteForByte) {
    const std::string texts[] = {
        "# a comment\n\n  shell=loaded  \nobject_id = 0x00000001\r\nserver_name =  A  B \n# end",
        "",
        "sets = 3\nlast_set = 07 00 CA 5F 03 0E 09 05 07\nrequests = E3:CA\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        load(text);
        EXPECT_EQ(sim::format(*ws), text);
    }
}

TEST_F(NetsimFormat, ChangedValuesInPlaceNewKeysAtTheEnd) {
    load("# FS1, frozen\n"
         "shell = loaded\n"
         "\n"
         "sets=41\n"
         "server_clock =   1995-03-14 09:05:07\n"
         "# the last line\n"
         "max_connections = 0xFA\n");
    set(95, 3, 14, 9, 5, 9);
    EXPECT_EQ(sim::format(*ws),
              "# FS1, frozen\n"
              "shell = loaded\n"
              "\n"
              "sets=42\n"
              "server_clock =   1995-03-14 09:05:09\n"
              "# the last line\n"
              "max_connections = 0xFA\n"
              "last_set = 07 00 CA 5F 03 0E 09 05 09\n"
              "requests = E3:CA\n");
}

TEST_F(NetsimFormat, KeepsTheFilesLineEndsAndClosesAnOpenLastLine) {
    load("shell = loaded\r\nrequests = E7\r\n# no line end");
    read_server_clock();
    request({1, 0, bindery_access_level});
    EXPECT_EQ(sim::format(*ws), "shell = loaded\r\nrequests = E7 E7 E3:46\r\n# no line end");

    load("shell = loaded\r\n# no line end");
    read_server_clock();
    EXPECT_EQ(sim::format(*ws), "shell = loaded\r\n# no line end\r\nrequests = E7\r\n");

    // CR alone ends a line as DOS text may have it: new lines end so too.
    load("shell = loaded\r# two\r");
    read_server_clock();
    EXPECT_EQ(sim::format(*ws), "shell = loaded\r# two\rrequests = E7\r");
    expect_reads_back(*ws);
    // A CR LF file whose last line ends in CR alone: that CR ended the line,
    // so the new key follows it at once and ends as the file's lines do.
    load("\r\nshell = loaded\r");
    read_server_clock();
    EXPECT_EQ(sim::format(*ws), "\r\nshell = loaded\rrequests = E7\r\n");
    expect_reads_back(*ws);
    load("# mixed\rshell = loaded\r\nrequests = E7\n# open");
    read_server_clock();
    EXPECT_EQ(sim::format(*ws), "# mixed\rshell = loaded\r\nrequests = E7 E7\n# open");

    load("shell = loaded");
    set(95, 3, 14, 9, 5, 9);
    EXPECT_EQ(sim::format(*ws),
              "shell = loaded\n"
              "server_offset = " + std::to_string(ws->server_offset) + "\n"
              "sets = 1\n"
              "last_set = 07 00 CA 5F 03 0E 09 05 09\n"
              "requests = E3:CA\n");
}

// A byte-order mark stays in front of the first line, changed or not, and
// the keys a request adds go after the file's own lines.
TEST_F(NetsimFormat, KeepsAByteOrderMarkInFront) {
    const std::string mark = "\xEF\xBB\xBF";
    load(mark + "sets = 4\r\nshell = loaded\r\n");
    set(95, 3, 14, 9, 5, 9);
    EXPECT_EQ(sim::format(*ws), mark + "sets = 5\r\nshell = loaded\r\nserver_offset = " +
                                    std::to_string(ws->server_offset) +
                                    "\r\nlast_set = 07 00 CA 5F 03 0E 09 05 09\r\nrequests = E3:CA\r\n");
    expect_reads_back(*ws);
    load(mark + "shell = loaded");
    read_server_clock();
    EXPECT_EQ(sim::format(*ws), mark + "shell = loaded\nrequests = E7\n");
    load(mark);
    EXPECT_EQ(sim::format(*ws), mark);
}

TEST_F(NetsimFormat, EmptyValueLinesGetTheirValue) {
    load("shell = loaded\nrequests =\nlast_set=\n");
    set(95, 3, 14, 9, 5, 9);
    std::string text = sim::format(*ws);
    EXPECT_NE(text.find("\nrequests = E3:CA\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nlast_set= 07 00 CA"), std::string::npos) << text;
}

TEST_F(NetsimFormat, RawClockLineBecomesTheServerClockLine) {
    load("shell = loaded\n  server_clock_bytes = 95 13 32 25 61 61 9\n# after\n");
    set(95, 3, 14, 9, 5, 9);
    std::string text = sim::format(*ws);
    EXPECT_EQ(text,
              "shell = loaded\n"
              "server_clock = 1995-03-14 09:05:09\n"
              "# after\n"
              "sets = 1\n"
              "last_set = 07 00 CA 5F 03 0E 09 05 09\n"
              "requests = E3:CA\n");
    expect_reads_back(*ws);
}

TEST_F(NetsimFormat, RoundTripsAfterRequests) {
    const char* files[] = {
        "shell = loaded\ndos_version = 6.20\npc_clock = 1995-03-14 09:05:09.00\nserver_clock = 1995-03-14 09:05:07\n",
        "shell = loaded\nserver_offset = -7\nconsole_operator = no\nset_result = 0\nserver_name =\n",
        "shell = loaded\nserver_clock_bytes = 1 2 3 4 5 6 7\nobject_id = 0xFFFFFFFF\nsets = 4294967294\n",
        "shell = loaded\nconnection_id = 0\n",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        sim::reset();
        load(file);
        request({1, 0, bindery_access_level});
        request({1, 0, server_information});
        read_server_clock();
        set(99, 12, 31, 23, 59, 59);
        set(0, 1, 1, 0, 0, 0);
        request({1, 0, console_privileges});
        expect_reads_back(*ws);
    }
}

// Decades behind the PC's clock: a negative offset reads back.
TEST_F(NetsimFormat, NegativeOffsetsRoundTrip) {
    sim::machine().clock = PcClock{2099, 12, 31, 4, 23, 59, 59, 0};
    load("shell = loaded\n");
    set(80, 1, 1, 0, 0, 0);
    expect_reads_back(*ws);
    set(79, 1, 1, 0, 0, 0);
    EXPECT_LT(ws->server_offset, 0);
    expect_reads_back(*ws);
}

// A Ctrl-Z ends the text, as COPY /A and DOS editors leave it: new keys go
// before it, and it and whatever follows it stay as they were.
TEST_F(NetsimFormat, KeysGoBeforeTheEndOfFileMark) {
    load("shell = loaded\r\n\x1A");
    read_server_clock();
    EXPECT_EQ(sim::format(*ws), "shell = loaded\r\nrequests = E7\r\n\x1A");
    expect_reads_back(*ws);
    load("shell = loaded\r\nrequests = E7\r\n\x1A" "bogus\r\n\x1A");
    read_server_clock();
    EXPECT_EQ(sim::format(*ws), "shell = loaded\r\nrequests = E7 E7\r\n\x1A" "bogus\r\n\x1A");
    load("shell = loaded\x1A");  // the last line open before the mark
    read_server_clock();
    EXPECT_EQ(sim::format(*ws), "shell = loaded\nrequests = E7\n\x1A");
}

TEST_F(NetsimFormat, FalseWhenTheTextDoesNotFit) {
    load("shell = loaded\n");
    set(95, 3, 14, 9, 5, 9);
    std::string whole = sim::format(*ws);
    static char out[netsim_text_size];
    uint32_t n = 0;
    EXPECT_TRUE(netsim_format(*ws, out, static_cast<uint32_t>(whole.size()), n));
    EXPECT_EQ(n, whole.size());
    EXPECT_FALSE(netsim_format(*ws, out, static_cast<uint32_t>(whole.size() - 1), n));
    // An empty file that nothing changed is a text of no bytes, not one that does not fit.
    load("");
    EXPECT_TRUE(netsim_format(*ws, out, 0, n));
    EXPECT_EQ(n, 0u);
}

// More requests than the list has room for: the state cannot be written.
TEST_F(NetsimFormat, TooManyRequestsCannotBeWritten) {
    load("shell = loaded\n");
    for (uint32_t i = 0; i < netsim_request_capacity; ++i) read_server_clock();
    EXPECT_FALSE(ws->requests_overflowed);
    read_server_clock();
    EXPECT_TRUE(ws->requests_overflowed);
    static char out[netsim_text_size];
    uint32_t n;
    EXPECT_FALSE(netsim_format(*ws, out, sizeof out, n));
}

// A workstation copied byte by byte, as NETSIM.COM hands its state between
// its transient and resident copies, keeps to its own text and requests,
// whatever the one it came from reads next.
TEST_F(NetsimFormat, ACopyKeepsToItsOwnTextAndRequests) {
    load("shell = loaded\n# kept\nrequests = E7\n");
    auto copy = std::make_unique<Workstation>();
    std::memcpy(copy.get(), ws.get(), sizeof *copy);
    load("shell = loaded\nsets = 9\nrequests = E3:46 E3:46 E3:46\n");
    DosRequest in{};
    in.ah = 0xE7;
    in.ds = sim::data_seg;
    in.dx = 0x0400;
    sim::send(*copy, in);
    EXPECT_EQ(sim::format(*copy), "shell = loaded\n# kept\nrequests = E7 E7\n");
    EXPECT_EQ(sim::format(*ws), "shell = loaded\nsets = 9\nrequests = E3:46 E3:46 E3:46\n");
}

// A file past what NETSIM.COM holds, as the Linux side reads it, takes one
// more request, and what is written reads back.
TEST_F(NetsimFormat, FilePastEightKibWritesAndReadsBack) {
    std::string requests;
    for (int i = 0; i < 5000; ++i) requests += " E7";
    const std::string text = "shell = loaded\nrequests =" + requests + "\n# after\n";
    ASSERT_GT(text.size(), 8192u);
    load(text);
    request({1, 0, bindery_access_level});
    const std::string written = sim::format(*ws);
    EXPECT_EQ(written, "shell = loaded\nrequests =" + requests + " E3:46\n# after\n");
    auto again = std::make_unique<Workstation>();
    sim::parse(written, *again);
    EXPECT_EQ(again->request_count, 5001u);
    expect_same_state(*ws, *again);
}

}  // namespace
