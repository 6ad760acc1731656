// Reading the workstation file: defaults, every key's values, and the
// errors with their line and wording.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim_host.h"

namespace {

// The ASSERT_TRUE inside sim::parse returns only from sim::parse, so a refused text marks the test
// as failed and this still hands back the Workstation as the parser left it. The checks after it
// then run too, and the first failure printed, with its line and wording, is the one to read.
std::unique_ptr<Workstation> parsed(const std::string& text) {
    auto ws = std::make_unique<Workstation>();
    sim::parse(text, *ws);
    return ws;
}

// The mask holds one bit for each key, at the key's own number: a file that gives only key 3
// leaves given at 8, and shifting right by 3 brings that bit down to where & 1 reads it. The set
// tests read the changed mask in the same way.
bool is_given(const Workstation& ws, NetsimKey key) { return (ws.given >> key) & 1; }

// These values are what every other test here starts from, since a text sets only the keys it
// names. A default changed in the parser must be changed here as well.
TEST(NetsimParse, EmptyFileGivesTheDefaults) {
    auto ws = parsed("");
    EXPECT_EQ(ws->dos_major, 5);
    EXPECT_EQ(ws->dos_minor, 0);
    EXPECT_FALSE(ws->shell_loaded);
    EXPECT_EQ(ws->connection_id, 1);
    EXPECT_EQ(ws->access_result, 0);
    EXPECT_EQ(ws->object_id, 1u);
    EXPECT_EQ(ws->access_level, 0x11);
    EXPECT_EQ(ws->server_info_result, 0);
    EXPECT_STREQ(ws->server_name, "FS1");
    EXPECT_EQ(ws->version, 3);
    EXPECT_EQ(ws->subversion, 12);
    EXPECT_EQ(ws->max_connections, 250);
    EXPECT_EQ(ws->connections_in_use, 12);
    EXPECT_TRUE(ws->console_operator);
    EXPECT_TRUE(ws->set_result_auto);
    // Without a clock line the server's clock runs with the PC's, at the offset checked next, so 0
    // means that both show the same time.
    EXPECT_EQ(ws->clock_kind, server_clock_running);
    EXPECT_EQ(ws->server_offset, 0);
    EXPECT_EQ(ws->sets, 0u);
    EXPECT_EQ(ws->last_set_length, 0);
    EXPECT_EQ(ws->request_count, 0u);
    // Defaults are not counted as given: the mask tells a key that the text holds from one that
    // merely has its usual value, even where the two values are equal.
    EXPECT_EQ(ws->given, 0u);
}

// Several of these lines repeat the defaults (server_name, version, subversion and both connection
// counts), so the checks below look at the values that differ from them.
TEST(NetsimParse, ExampleFile) {
    auto ws = parsed(
        "# FS1 (DOS 6.20, 14 March 1995): the PC two seconds ahead of the server\n"
        "dos_version = 6.20\n"
        "pc_clock = 1995-03-14 09:05:09.00\n"
        "shell = loaded\n"
        "server_name = FS1\n"
        "version = 3\n"
        "subversion = 12\n"
        "max_connections = 250\n"
        "connections_in_use = 12\n"
        "server_clock = 1995-03-14 09:05:07\n");
    EXPECT_EQ(ws->dos_major, 6);
    // The part after the point is a whole number and no decimal fraction: 6.20 gives minor 20,
    // while 6.2 in GoodValues gives minor 2.
    EXPECT_EQ(ws->dos_minor, 20);
    EXPECT_EQ(ws->pc_clock.year, 1995);
    // The text holds no weekday, so the parser works it out from the date, counting from 0 for
    // Sunday. The same goes for server_clock below.
    EXPECT_EQ(ws->pc_clock.weekday, 2);  // a Tuesday
    EXPECT_EQ(ws->pc_clock.second, 9);
    EXPECT_TRUE(ws->shell_loaded);
    // No key names the kind of clock. It follows from which clock line is present: server_clock
    // freezes it, server_offset keeps it running, and server_clock_bytes makes it raw.
    EXPECT_EQ(ws->clock_kind, server_clock_frozen);
    EXPECT_EQ(ws->server_clock.second, 7);
    EXPECT_EQ(ws->server_clock.weekday, 2);
    EXPECT_TRUE(is_given(*ws, key_server_clock));
    // The three clock keys exclude each other, so giving one must not mark another as given.
    EXPECT_FALSE(is_given(*ws, key_server_offset));
}

// Every key by the name that the file gives it, and its line kept: a name
// that the key table lost, doubled or moved to another key shows here, as
// does a key that this table has no line for.
TEST(NetsimParse, EveryKeyIsReadByItsName) {
    // Each value is a valid one for its key, since parsed expects success. Some equal the default,
    // such as access_result = 0, which does no harm because the loop checks the given mask and the
    // line's place, and leaves the values to GoodValues.
    const struct {
        NetsimKey key;
        const char* line;
    } cases[] = {
        {key_dos_version, "dos_version = 6.20"},
        {key_pc_clock, "pc_clock = 1995-03-14 09:05:09.00"},
        {key_shell, "shell = loaded"},
        {key_connection_id, "connection_id = 3"},
        {key_access_result, "access_result = 0"},
        {key_object_id, "object_id = 7"},
        {key_access_level, "access_level = 0x31"},
        {key_server_info_result, "server_info_result = 0"},
        {key_server_name, "server_name = FS2"},
        {key_version, "version = 4"},
        {key_subversion, "subversion = 10"},
        {key_max_connections, "max_connections = 100"},
        {key_connections_in_use, "connections_in_use = 5"},
        {key_console_operator, "console_operator = no"},
        {key_set_result, "set_result = auto"},
        {key_server_clock, "server_clock = 1995-03-14 09:05:07"},
        {key_server_offset, "server_offset = -2"},
        {key_server_clock_bytes, "server_clock_bytes = 95 3 14 9 5 7 2"},
        {key_sets, "sets = 1"},
        {key_last_set, "last_set = 07 00"},
        {key_requests, "requests = E7"},
    };
    // A key added to the enum raises netsim_key_count and fails here until it has a line in the
    // table. This compares only the counts; the mask check in the loop ties each line to its own
    // key.
    EXPECT_EQ(sizeof cases / sizeof cases[0], size_t{netsim_key_count});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto ws = parsed(std::string("# a key\n") + c.line + "\n");
        // Comparing the whole mask, not one bit of it, also catches a line that marks a second
        // key. The Workstation is new for each line, so no bit is left from the line before.
        EXPECT_EQ(ws->given, uint32_t{1} << c.key);
        // line_start is a byte offset into the text, not a line number. The comment "# a key" and
        // its line end take 8 bytes, at offsets 0 to 7, so the key's line starts at 8; without the
        // comment, the expected 0 could not be told from a field never written.
        EXPECT_EQ(ws->line_start[c.key], 8u);
    }
}

// The text is a C string and ends at its first zero byte, so a case with a zero byte inside
// belongs in BadCase, whose text is a std::string. The check gets the parsed Workstation and makes
// its own expectations.
struct GoodCase {
    const char* text;
    std::function<void(const Workstation&)> check;
};

TEST(NetsimParse, GoodValues) {
    // Most rows sit on a limit: 0, the largest value of the field, or the longest name. Leading
    // zeros do not make a number octal, so 007 is 7. A value runs from the first = to the end of
    // the line with the blanks at both ends cut off, so a name may hold spaces, # and another =.
    // In the Ctrl-Z rows text_length stops before that byte (16 + 19 = 35), while file_length
    // counts every byte passed in, 44.
    const GoodCase cases[] = {
        {"dos_version=5.0", [](const Workstation& w) { EXPECT_EQ(w.dos_major, 5); EXPECT_EQ(w.dos_minor, 0); }},
        {"dos_version = 6.2", [](const Workstation& w) { EXPECT_EQ(w.dos_minor, 2); }},
        {"dos_version = 255.255", [](const Workstation& w) { EXPECT_EQ(w.dos_major, 255); EXPECT_EQ(w.dos_minor, 255); }},
        {" \t connection_id \t=\t 0x1F \t", [](const Workstation& w) { EXPECT_EQ(w.connection_id, 31); }},
        {"connection_id = 0", [](const Workstation& w) { EXPECT_EQ(w.connection_id, 0); }},
        {"connection_id = 0xff", [](const Workstation& w) { EXPECT_EQ(w.connection_id, 255); }},
        {"access_result = 007", [](const Workstation& w) { EXPECT_EQ(w.access_result, 7); }},
        {"object_id = 0xFFFFFFFF", [](const Workstation& w) { EXPECT_EQ(w.object_id, 0xFFFFFFFFu); }},
        {"object_id = 4294967295", [](const Workstation& w) { EXPECT_EQ(w.object_id, 0xFFFFFFFFu); }},
        {"object_id = 0", [](const Workstation& w) { EXPECT_EQ(w.object_id, 0u); }},
        {"max_connections = 65535", [](const Workstation& w) { EXPECT_EQ(w.max_connections, 65535); }},
        {"connections_in_use = 0x100", [](const Workstation& w) { EXPECT_EQ(w.connections_in_use, 256); }},
        {"server_name =", [](const Workstation& w) { EXPECT_STREQ(w.server_name, ""); }},
        {"server_name =  MY SERVER #2  ", [](const Workstation& w) { EXPECT_STREQ(w.server_name, "MY SERVER #2"); }},
        {"server_name = a=b", [](const Workstation& w) { EXPECT_STREQ(w.server_name, "a=b"); }},
        {"server_name = 12345678901234567890123456789012345678901234567",
         [](const Workstation& w) { EXPECT_EQ(std::strlen(w.server_name), 47u); }},
        {"shell = absent", [](const Workstation& w) { EXPECT_FALSE(w.shell_loaded); }},
        {"console_operator = no", [](const Workstation& w) { EXPECT_FALSE(w.console_operator); }},
        {"set_result = auto", [](const Workstation& w) { EXPECT_TRUE(w.set_result_auto); }},
        {"set_result = 0xC6", [](const Workstation& w) { EXPECT_FALSE(w.set_result_auto); EXPECT_EQ(w.set_result, 0xC6); }},
        {"set_result = 0", [](const Workstation& w) { EXPECT_FALSE(w.set_result_auto); EXPECT_EQ(w.set_result, 0); }},
        {"pc_clock = 2000-02-29 23:59:59.99",
         [](const Workstation& w) {
             // 2000 is divisible by 400 and therefore a leap year, although other full centuries
             // are not. The time is the last hundredth of a day, so each field is at its upper
             // limit.
             EXPECT_EQ(w.pc_clock.year, 2000);
             EXPECT_EQ(w.pc_clock.month, 2);
             EXPECT_EQ(w.pc_clock.day, 29);
             EXPECT_EQ(w.pc_clock.weekday, 2);  // a Tuesday
             EXPECT_EQ(w.pc_clock.hour, 23);
             EXPECT_EQ(w.pc_clock.minute, 59);
             EXPECT_EQ(w.pc_clock.second, 59);
             EXPECT_EQ(w.pc_clock.hundredths, 99);
         }},
        {"pc_clock = 1980-01-01   00:00:00.00", [](const Workstation& w) { EXPECT_EQ(w.pc_clock.weekday, 2); }},
        {"pc_clock = 2099-12-31 12:00:00.50", [](const Workstation& w) { EXPECT_EQ(w.pc_clock.weekday, 4); }},
        {"server_clock = 2079-12-31 23:59:59",
         [](const Workstation& w) {
             EXPECT_EQ(w.clock_kind, server_clock_frozen);
             EXPECT_EQ(w.server_clock.year, 2079);
             EXPECT_EQ(w.server_clock.weekday, 0);  // a Sunday
         }},
        {"server_clock = 2099-12-31 23:59:59",
         [](const Workstation& w) {
             // 2099 is the last year the parser takes; BadFilesNameLineAndFault has 2100 refused.
             EXPECT_EQ(w.server_clock.year, 2099);
             EXPECT_EQ(w.server_clock.weekday, 4);  // a Thursday
         }},
        {"server_offset = -2147483648", [](const Workstation& w) { EXPECT_EQ(w.server_offset, INT32_MIN); }},
        {"server_offset = 2147483647", [](const Workstation& w) { EXPECT_EQ(w.server_offset, INT32_MAX); }},
        {"server_offset = -0x10", [](const Workstation& w) { EXPECT_EQ(w.server_offset, -16); }},
        {"server_offset = 0", [](const Workstation& w) { EXPECT_EQ(w.clock_kind, server_clock_running); }},
        {"server_clock_bytes = 95 3 14 9 5 7 0xFF",
         [](const Workstation& w) {
             // Raw bytes are held to the range 0-255 only and not to the calendar, so 255 passes
             // as the seventh. They are kept in the order of the text, and decimal and hexadecimal
             // may be mixed.
             EXPECT_EQ(w.clock_kind, server_clock_raw);
             const uint8_t want[7] = {95, 3, 14, 9, 5, 7, 255};
             EXPECT_EQ(std::memcmp(w.server_clock_bytes, want, 7), 0);
         }},
        {"sets = 4294967295", [](const Workstation& w) { EXPECT_EQ(w.sets, 0xFFFFFFFFu); }},
        {"last_set = 07 00 CA 5f 03 0E 09 05 07",
         [](const Workstation& w) {
             // The ASSERT leaves this lambda before the bytes are read if the length is wrong. The
             // text has CA and 5f, so hexadecimal digits count in either case here, unlike the
             // request names, where e7 is refused.
             ASSERT_EQ(w.last_set_length, 9);
             EXPECT_EQ(w.last_set[2], 0xCA);
             EXPECT_EQ(w.last_set[3], 0x5F);
         }},
        {"last_set =", [](const Workstation& w) { EXPECT_EQ(w.last_set_length, 0); }},
        {"requests = E3:46 F0:01 E3:11 E7 E3:C8 E3:CA",
         [](const Workstation& w) {
             // The six codes are compared in one memcmp, which means something only when six were
             // stored, hence the ASSERT.
             ASSERT_EQ(w.request_count, 6u);
             // Each listed name becomes one code, in the order of the text: E3:46 is
             // request_access_level, F0:01 is request_connection_id, and so on. A request may be
             // listed more than once, as other tests do with E7.
             const uint8_t want[6] = {request_access_level, request_connection_id, request_server_info,
                                      request_server_clock, request_console_rights, request_set_clock};
             EXPECT_EQ(std::memcmp(w.requests, want, 6), 0);
         }},
        {"requests =", [](const Workstation& w) { EXPECT_EQ(w.request_count, 0u); }},
        {"# only a comment\n\n   \t\n  # another", [](const Workstation& w) { EXPECT_EQ(w.given, 0u); }},
        {"shell = loaded\r\nconnection_id = 3\r\n",
         [](const Workstation& w) { EXPECT_TRUE(w.shell_loaded); EXPECT_EQ(w.connection_id, 3); }},
        {"connection_id = 4", [](const Workstation& w) { EXPECT_EQ(w.connection_id, 4); }},  // no line end
        // DOS text: CR alone ends a line, and a Ctrl-Z ends the text.
        {"# one\rshell = loaded\rconnection_id = 5\r",
         [](const Workstation& w) { EXPECT_TRUE(w.shell_loaded); EXPECT_EQ(w.connection_id, 5); }},
        {"shell = loaded\r\nconnection_id = 6\r\n\x1A",
         [](const Workstation& w) { EXPECT_EQ(w.connection_id, 6); EXPECT_EQ(w.text_length, 35u); }},
        {"connection_id = 7\x1A\r\nbogus\r\nconnection_id = 8",
         [](const Workstation& w) { EXPECT_EQ(w.connection_id, 7); EXPECT_EQ(w.file_length, 44u); }},
        {"server_name = \xA0" "Caf\xE9 ~", [](const Workstation& w) { EXPECT_STREQ(w.server_name, "\xA0" "Caf\xE9 ~"); }},
    };
    // The trace prints the case's text beside any failure, since the line number inside a check
    // does not always tell which row was running. Each row gets a fresh Workstation, so none leans
    // on the one before.
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto ws = parsed(c.text);
        c.check(*ws);
    }
}

// Holds a text that must be refused and the exact line and wording expected. The text is a
// std::string, so that it can carry a zero byte: "shell = loaded" is 14 bytes, and the length 15
// in its row takes in the zero after it.
struct BadCase {
    std::string text;
    uint16_t line;
    std::string what;
};

// Calls netsim_parse itself, because sim::parse would report the refusal as a failure. The whole
// message must match, so a change of wording in the parser means a change in the tables too.
void expect_refused(const BadCase& c) {
    SCOPED_TRACE(c.text);
    auto ws = std::make_unique<Workstation>();
    NetsimError error;
    // The length goes through uint16_t, so a case text has to stay below 65536 bytes; longer texts
    // call netsim_parse with uint32_t, as the size tests do.
    EXPECT_FALSE(netsim_parse(c.text.data(), static_cast<uint16_t>(c.text.size()), *ws, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.what, c.what);
}

TEST(NetsimParse, BadFilesNameLineAndFault) {
    // One byte more than the 47 that a server name may have. GoodValues has the name of exactly
    // 47.
    const std::string limit_name(48, 'N');
    std::string thirty_three_bytes;
    // One byte more than the 32 that last_set holds. Each piece starts with its own space, so the
    // whole can follow "last_set =" directly.
    for (int i = 0; i < 33; ++i) thirty_three_bytes += " 00";
    const BadCase cases[] = {
        {"foo = 1", 1, "unknown key 'foo'"},
        {std::string("shell = loaded\0", 15), 1, "'shell' needs loaded or absent"},  // no reading past the word
        {std::string("console_operator = yes\0x", 24), 1, "'console_operator' needs yes or no"},
        {"Shell = loaded", 1, "unknown key 'Shell'"},
        {"= 1", 1, "unknown key ''"},
        {"# fine\n\nsets 5", 3, "expected key = value"},
        {"sets = 1\nshell = loaded\nsets = 2", 3, "'sets' given twice, first on line 1"},
        {"# one\r\n\n  sets = 1\nsets = 2", 4, "'sets' given twice, first on line 3"},
        {"connection_id = 256", 1, "'connection_id' is out of range 0-255"},
        {"connection_id = -1", 1, "'connection_id' needs a number, decimal or 0x hexadecimal"},
        {"connection_id = 0x", 1, "'connection_id' needs a number, decimal or 0x hexadecimal"},
        {"connection_id = 0x1G", 1, "'connection_id' needs a number, decimal or 0x hexadecimal"},
        {"connection_id = 1 2", 1, "'connection_id' needs a number, decimal or 0x hexadecimal"},
        {"connection_id =", 1, "'connection_id' needs a number, decimal or 0x hexadecimal"},
        {"connection_id = 0X10", 1, "'connection_id' needs a number, decimal or 0x hexadecimal"},
        {"object_id = 0x100000000", 1, "'object_id' is out of range 0-4294967295"},
        {"object_id = 4294967296", 1, "'object_id' is out of range 0-4294967295"},
        {"object_id = 99999999999999999999", 1, "'object_id' is out of range 0-4294967295"},
        {"max_connections = 65536", 1, "'max_connections' is out of range 0-65535"},
        {"sets = -1", 1, "'sets' needs a number, decimal or 0x hexadecimal"},
        {"dos_version = 6", 1, "'dos_version' needs M.N, two decimal numbers such as 6.20"},
        {"dos_version = .5", 1, "'dos_version' needs M.N, two decimal numbers such as 6.20"},
        {"dos_version = 6.x", 1, "'dos_version' needs M.N, two decimal numbers such as 6.20"},
        {"dos_version = 6.2.1", 1, "'dos_version' needs M.N, two decimal numbers such as 6.20"},
        {"dos_version = 0x6.2", 1, "'dos_version' needs M.N, two decimal numbers such as 6.20"},
        {"dos_version = 6.256", 1, "'dos_version' has a number out of range 0-255"},
        {"pc_clock = 1979-12-31 23:59:59.99", 1, "'pc_clock' needs a year from 1980 to 2099"},
        {"pc_clock = 2100-01-01 00:00:00.00", 1, "'pc_clock' needs a year from 1980 to 2099"},
        {"pc_clock = 1995-02-29 09:05:09.00", 1, "'pc_clock' is not a date of the calendar"},
        {"pc_clock = 1995-04-31 09:05:09.00", 1, "'pc_clock' is not a date of the calendar"},
        {"pc_clock = 1995-13-01 09:05:09.00", 1, "'pc_clock' is not a date of the calendar"},
        {"pc_clock = 1995-03-00 09:05:09.00", 1, "'pc_clock' is not a date of the calendar"},
        {"pc_clock = 1995-03-14 24:00:00.00", 1, "'pc_clock' is not a time of day"},
        {"pc_clock = 1995-03-14 09:60:00.00", 1, "'pc_clock' is not a time of day"},
        {"pc_clock = 1995-03-14 09:05:60.00", 1, "'pc_clock' is not a time of day"},
        {"pc_clock = 1995-03-14 09:05:09", 1, "'pc_clock' needs YYYY-MM-DD HH:MM:SS.hh"},
        {"pc_clock = 1995-3-14 09:05:09.00", 1, "'pc_clock' needs YYYY-MM-DD HH:MM:SS.hh"},
        {"pc_clock = 1995-03-1409:05:09.00", 1, "'pc_clock' needs YYYY-MM-DD HH:MM:SS.hh"},
        {"pc_clock = 1995-03-14 09:05:09.001", 1, "'pc_clock' needs YYYY-MM-DD HH:MM:SS.hh"},
        {"server_clock = 1979-12-31 23:59:59", 1, "'server_clock' needs a year from 1980 to 2099"},
        {"server_clock = 2100-01-01 00:00:00", 1, "'server_clock' needs a year from 1980 to 2099"},
        {"server_clock = 1995-03-14 09:05:07.00", 1, "'server_clock' needs YYYY-MM-DD HH:MM:SS"},
        {"shell = yes", 1, "'shell' needs loaded or absent"},
        {"shell =", 1, "'shell' needs loaded or absent"},
        {"console_operator = true", 1, "'console_operator' needs yes or no"},
        {"set_result = 256", 1, "'set_result' is out of range 0-255"},
        {"set_result = Auto", 1, "'set_result' needs a number, decimal or 0x hexadecimal"},
        {"server_name = " + limit_name, 1, "'server_name' is longer than 47 bytes"},
        {"server_offset = 2147483648", 1, "'server_offset' is out of range -2147483648 to 2147483647"},
        {"server_offset = -2147483649", 1, "'server_offset' is out of range -2147483648 to 2147483647"},
        {"server_offset = 1.5", 1, "'server_offset' needs whole seconds, such as -2 or 3600"},
        {"server_offset = +5", 1, "'server_offset' needs whole seconds, such as -2 or 3600"},
        {"server_offset = -", 1, "'server_offset' needs whole seconds, such as -2 or 3600"},
        {"server_clock_bytes = 1 2 3 4 5 6", 1, "'server_clock_bytes' needs seven numbers 0-255"},
        {"server_clock_bytes = 1 2 3 4 5 6 7 8", 1, "'server_clock_bytes' needs seven numbers 0-255"},
        {"server_clock_bytes = 1 2 3 256 5 6 7", 1, "'server_clock_bytes' is out of range 0-255"},
        {"server_clock = 1995-03-14 09:05:07\nserver_offset = 5", 2,
         "at most one of server_clock, server_offset and server_clock_bytes, first on line 1"},
        {"server_offset = 5\n\nserver_clock_bytes = 1 2 3 4 5 6 7", 3,
         "at most one of server_clock, server_offset and server_clock_bytes, first on line 1"},
        {"shell = loaded\r\n# clock\r\nserver_clock_bytes = 1 2 3 4 5 6 7\r\nserver_clock = 1995-03-14 09:05:07", 4,
         "at most one of server_clock, server_offset and server_clock_bytes, first on line 3"},
        {"last_set = 7 00", 1, "'last_set' needs bytes of two hexadecimal digits each"},
        {"last_set = 07 0G", 1, "'last_set' needs bytes of two hexadecimal digits each"},
        {"last_set = 0700", 1, "'last_set' needs bytes of two hexadecimal digits each"},
        {"last_set =" + thirty_three_bytes, 1, "'last_set' holds more than 32 bytes"},
        {"requests = E3:46 E3:47", 1, "'requests' lists an unknown request: E3:47"},
        {"requests = e7", 1, "'requests' lists an unknown request: e7"},
        // CR alone counts as a line end, and a Ctrl-Z is no line of its own.
        {"# one\r\rsets = 1\rsets = 2\r", 4, "'sets' given twice, first on line 3"},
        {"# one\r\nbogus = 1\x1A", 2, "unknown key 'bogus'"},
        // What the file says is shown with its control bytes escaped.
        {"server_name = FS\x1B]2;PWNED\x07X", 1,
         "'server_name' holds a control byte: printable bytes only (20h-7Eh, A0h-FFh)"},
        {"server_name = A\tB", 1, "'server_name' holds a control byte: printable bytes only (20h-7Eh, A0h-FFh)"},
        {"\n\nserver_name = \x9B" "1m", 3, "'server_name' holds a control byte: printable bytes only (20h-7Eh, A0h-FFh)"},
        {"server_name = \x7F", 1, "'server_name' holds a control byte: printable bytes only (20h-7Eh, A0h-FFh)"},
        {"bo\x1B[2Jgus = 1", 1, "unknown key 'bo\\x1B[2Jgus'"},
        {"requests = E7 \x9B" "2J", 1, "'requests' lists an unknown request: \\x9B2J"},
    };
    for (const BadCase& c : cases) expect_refused(c);
}

TEST(NetsimParse, FileLongerThanTheTextIsRefused) {
    // The text is one long comment, so nothing but its length can be the reason for the refusal.
    std::string text(netsim_text_size + 1, '#');
    auto ws = std::make_unique<Workstation>();
    NetsimError error;
    EXPECT_FALSE(netsim_parse(text.data(), static_cast<uint32_t>(text.size()), *ws, error));
    EXPECT_EQ(error.line, 0u);
    EXPECT_EQ(error.what, "the file is longer than " + std::to_string(netsim_text_size) + " bytes");

    // The limit itself is allowed, and the last line needs no line end. The same Workstation and
    // error are used again, so this also shows that an earlier refusal does not stop a later
    // parse.
    text.resize(netsim_text_size);  // exactly full is fine
    EXPECT_TRUE(netsim_parse(text.data(), static_cast<uint32_t>(text.size()), *ws, error));
}

// A file as large as the Linux side holds: every line and request counted
// in full.
TEST(NetsimParse, LargeFileHoldsEveryLineAndRequest) {
    // 70000 blank lines are more than the 65535 that 16 bits count. The text comes to 205035
    // bytes, 135000 of them for the requests, and the check below fails plainly if
    // netsim_text_size is ever set lower.
    constexpr uint32_t listed = 30000, blank_lines = 70000;
    std::string text = "shell = loaded\nrequests =";
    // Even places get E3:CA and odd ones E7, so the last two, 29998 and 29999, are a set and a
    // clock request. The two different codes at the end show that the list was kept in order up to
    // its last entry.
    for (uint32_t i = 0; i < listed; ++i) text += i % 2 ? " E7" : " E3:CA";
    text += "\n" + std::string(blank_lines, '\n') + "sets = 2\n";
    ASSERT_LE(text.size(), netsim_text_size);
    auto ws = std::make_unique<Workstation>();
    NetsimError error;
    // An ASSERT, because what follows reads the parsed state. The parser's own message is printed
    // when it fails.
    ASSERT_TRUE(netsim_parse(text.data(), static_cast<uint32_t>(text.size()), *ws, error)) << error.what;
    EXPECT_EQ(ws->request_count, listed);
    EXPECT_EQ(ws->requests[listed - 2], request_set_clock);
    EXPECT_EQ(ws->requests[listed - 1], request_server_clock);
    EXPECT_EQ(ws->sets, 2u);
    // The text is kept byte for byte, blank lines included. With no Ctrl-Z in it, text_length is
    // the full size.
    EXPECT_EQ(std::string(ws->text, ws->text_length), text);

    // Line numbers past what 16 bits count.
    const std::string twice = text + "sets = 3\n";
    EXPECT_FALSE(netsim_parse(twice.data(), static_cast<uint32_t>(twice.size()), *ws, error));
    EXPECT_EQ(error.line, 2 + blank_lines + 2);
    EXPECT_STREQ(error.what, ("'sets' given twice, first on line " + std::to_string(2 + blank_lines + 1)).c_str());
}

TEST(NetsimParse, LineNumbersCountBlankCommentAndCrlfLines) {
    const std::string text = "# one\r\n\r\nshell = loaded\r\n   # four\r\nbogus = 1\r\n";
    auto ws = std::make_unique<Workstation>();
    NetsimError error;
    EXPECT_FALSE(netsim_parse(text.data(), static_cast<uint16_t>(text.size()), *ws, error));
    EXPECT_EQ(error.line, 5u);
    EXPECT_STREQ(error.what, "unknown key 'bogus'");
}

// A UTF-8 byte-order mark, as Windows editors save a file, is read past:
// the first line is the one after it, and only a mark in front is one.
TEST(NetsimParse, AByteOrderMarkInFrontIsReadPast) {
    // The mark is these three bytes. In the cases below it is joined to the text with +, which
    // keeps its last \xBF apart from the letters that follow.
    const std::string mark = "\xEF\xBB\xBF";
    auto ws = parsed(mark + "shell = loaded\r\nsets = 2\r\n");
    EXPECT_TRUE(ws->shell_loaded);
    EXPECT_EQ(ws->sets, 2u);
    // The offset counts from the start of the file with the mark included, so the first line
    // starts at 3 and not at 0.
    EXPECT_EQ(ws->line_start[key_shell], 3u);
    // A file with nothing but the mark is accepted like an empty one, with the defaults.
    EXPECT_FALSE(parsed(mark)->shell_loaded);

    const BadCase cases[] = {
        {mark + "sets = 1\nsets = 2\n", 2, "'sets' given twice, first on line 1"},
        // Elsewhere its bytes are a name's, shown as any bytes from A0h.
        {"shell = loaded\n" + mark + "sets = 1\n", 2, "unknown key '" + mark + "sets'"},
        {mark + mark + "sets = 1\n", 1, "unknown key '" + mark + "sets'"},
    };
    for (const BadCase& c : cases) expect_refused(c);
}

// A file read after a bad one starts again from the defaults.
TEST(NetsimParse, ReparseForgetsTheEarlierFile) {
    // Every value here differs from its default, so anything left over after the second parse
    // would show.
    auto ws = parsed("shell = loaded\nconnection_id = 9\nsets = 3\nrequests = E7 E7");
    sim::parse("", *ws);
    EXPECT_FALSE(ws->shell_loaded);
    EXPECT_EQ(ws->connection_id, 1);
    EXPECT_EQ(ws->sets, 0u);
    EXPECT_EQ(ws->request_count, 0u);
    EXPECT_EQ(ws->given, 0u);
}

}  // namespace
