// Whole runs of clockpush on a simulated workstation: the workstation file,
// the option word, the keys typed, and what must come of it. One table that
// runs three ways: on the fake platform over the simulator's core (unit
// tests), through the Linux clockpush program, and as CLOCKPSH.COM under
// NETSIM.COM in DOSBox. Also the program's texts as the tests expect them.
#pragma once

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace clockpush_scenarios {

// A key of the workstation file after the run, and its value; a null value
// means the key must not be there.
struct FileKey {
    const char* key;
    const char* value;
};

struct Scenario {
    const char* name;
    std::string workstation;  // the file's text
    const char* option;       // the one argument word, or nullptr for none
    std::string keys;         // standard input; empty: end of input at once
    std::string out;          // standard output, with "\n" line ends
    int code;
    const char* requests;     // the shell requests the program sends, in order
    std::vector<FileKey> after;
};

const std::string banner = " clockpush - sets the file server's date and time from this PC's clock\n";
const std::string usage =
    " Usage clockpush /[options] \n"
    "                i=invisible - program produces no output \n"
    "                b=backjump  - program checks for server time leaping backwards \n";
const std::string no_shell = " Please load NETx or VLM's\n";
const std::string not_logged_in = " You must be logged in to use hourmark\n";
const std::string warning =
    "\n Warning this brackwell will cause the servers \n"
    " time to jump backwards press space to call  \n"
    " any other key to cancel....\n";
const std::string headers =
    "                                                                     Max   Curr\n"
    "Server                  Level Date                          Time     Conns Conns\n";

const std::string successful = "Time Change Successful";
const std::string refused = "No Operator Privelege - Time Change Unsuccessful";

inline std::string status_line(const std::string& status) {
    return " " + status + std::string(80 - status.size(), ' ') + "\n";
}

// The FS1 workstation: DOS 6.20, Tuesday 14 March 1995 09:05:09 on the
// PC (or pc_clock); FS1, NetWare 3.12, 250 and 12 connections.
inline std::string fs1(const std::string& more, const char* shell = "loaded",
                       const char* pc_clock = "1995-03-14 09:05:09.00") {
    return "dos_version = 6.20\n"
           "pc_clock = " + std::string(pc_clock) + "\n"
           "shell = " + std::string(shell) + "\n"
           "server_name = FS1\n"
           "version = 3\n"
           "subversion = 12\n"
           "max_connections = 250\n"
           "connections_in_use = 12\n"
           "sets = 0\n" + more;
}

const std::string pc_1995 = "Your PC                 6.20  Tuesday     14 March      '95 09:05:09 \n";

// The table for fs1 with the server's time of day and the status text.
inline std::string fs1_report(const std::string& server_time, const std::string& status) {
    return headers + pc_1995 + "FS1                     3.12  Tuesday     14 March      '95 " + server_time +
           " 250   12   \n" + status_line(status);
}

// FS1's table for another date: the date and time columns of the PC's line
// and of the server's, as they stand from the weekday to the second.
inline std::string fs1_report_on(const std::string& pc_date, const std::string& server_date,
                                 const std::string& status) {
    return headers + "Your PC                 6.20  " + pc_date + " \n" + "FS1                     3.12  " +
           server_date + " 250   12   \n" + status_line(status);
}

// The server's clock, frozen.
const std::string behind = "server_clock = 1995-03-14 09:05:07\n";  // two seconds behind
const std::string ahead = "server_clock = 1995-03-14 09:05:20\n";   // eleven seconds ahead
const std::string agreed = "server_clock = 1995-03-14 09:05:09\n";

const char* const direct = "E3:46 F0:01 E3:11 E7 E7 E3:C8 E7 E7 E3:CA";
const char* const direct_agreed = "E3:46 F0:01 E3:11 E7 E7 E3:C8 E7 E7";
const char* const warned = "E3:46 F0:01 E3:11 E7 E7 E7";
const char* const warned_and_set = "E3:46 F0:01 E3:11 E7 E7 E7 E7 E3:CA E7";
const char* const packet_0909 = "07 00 CA 5F 03 0E 09 05 09";  // the PC's 14 March 1995 09:05:09

inline std::vector<Scenario> scenarios() {
    const std::string warned_report = banner + fs1_report("09:05:20", "Warning") + warning;
    return {
        // The direct path: the report, then the set when the clocks differ.
        {"FS1 in 1995, server two seconds behind", fs1(behind), nullptr, "", banner + fs1_report("09:05:07", successful), 0,
         direct, {{"sets", "1"}, {"last_set", packet_0909}, {"server_clock", "1995-03-14 09:05:09"}}},
        {"FS1 on NetWare 2.2 in 1996, direct",
         "dos_version = 5.0\n"
         "pc_clock = 1996-05-05 00:00:03.00\n"
         "shell = loaded\n"
         "server_name = FS1\n"
         "version = 2\n"
         "subversion = 2\n"
         "max_connections = 100\n"
         "connections_in_use = 1\n"
         "server_clock = 1996-05-05 00:00:01\n",
         nullptr, "",
         banner + headers +
             "Your PC                 5.00  Sunday      5  May        '96 00:00:03 \n"
             "FS1                     2.2   Sunday      5  May        '96 00:00:01 100   1    \n" +
             status_line(successful),
         0, direct, {{"sets", "1"}, {"last_set", "07 00 CA 60 05 05 00 00 03"}}},
        {"server behind, backjump check", fs1(behind), "/b", "", banner + fs1_report("09:05:07", successful),
         0, direct, {{"sets", "1"}}},
        {"server behind, invisible", fs1(behind), "/i", "", "", 0, direct,
         {{"sets", "1"}, {"last_set", packet_0909}}},
        {"clocks agree", fs1(agreed), nullptr, "", banner + fs1_report("09:05:09", successful), 0,
         direct_agreed, {{"sets", "0"}, {"last_set", nullptr}}},
        {"clocks agree, invisible", fs1(agreed), "/i", "", "", 0, direct_agreed, {{"sets", "0"}}},
        {"clocks agree, no console rights", fs1(agreed + "console_operator = no\n"), nullptr, "",
         banner + fs1_report("09:05:09", refused), 1, direct_agreed, {{"sets", "0"}}},
        {"no console rights", fs1(behind + "console_operator = no\n"), nullptr, "",
         banner + fs1_report("09:05:07", refused), 1, direct,
         {{"sets", "1"}, {"server_clock", "1995-03-14 09:05:07"}}},
        {"no console rights, invisible", fs1(behind + "console_operator = no\n"), "/i", "", "", 1, direct,
         {{"sets", "1"}, {"server_clock", "1995-03-14 09:05:07"}}},
        {"no console rights but the set taken", fs1(behind + "console_operator = no\nset_result = 0\n"),
         nullptr, "", banner + fs1_report("09:05:07", refused), 1, direct,
         {{"sets", "1"}, {"server_clock", "1995-03-14 09:05:09"}}},
        {"set refused in spite of rights", fs1(behind + "set_result = 0xC6\n"), nullptr, "",
         banner + fs1_report("09:05:07", successful), 1, direct,
         {{"sets", "1"}, {"server_clock", "1995-03-14 09:05:07"}}},
        {"set refused, invisible", fs1(behind + "set_result = 0xC6\n"), "/i", "", "", 1, direct,
         {{"sets", "1"}}},
        {"connection past the table", fs1(behind + "connection_id = 9\n"), nullptr, "",
         banner + fs1_report("09:05:07", successful), 0, direct, {{"sets", "1"}}},
        {"no preferred server", fs1(behind + "connection_id = 0\n"), nullptr, "",
         banner + fs1_report("09:05:07", successful), 0, direct, {{"sets", "1"}}},

        // The server ahead: option b warns and waits for a key, the others set.
        {"warning, space", fs1(ahead), "/b", " ", warned_report + fs1_report("09:05:09", successful), 0,
         warned_and_set,
         {{"sets", "1"}, {"last_set", packet_0909}, {"server_clock", "1995-03-14 09:05:09"}}},
        {"warning, space, upper-case option", fs1(ahead), "/B", " ",
         warned_report + fs1_report("09:05:09", successful), 0, warned_and_set,
         {{"sets", "1"}, {"server_clock", "1995-03-14 09:05:09"}}},
        {"warning, space, no console rights", fs1(ahead + "console_operator = no\n"), "/b", " ",
         warned_report + fs1_report("09:05:20", refused), 1, warned_and_set,
         {{"sets", "1"}, {"server_clock", "1995-03-14 09:05:20"}}},
        {"warning, space, set refused in spite of rights", fs1(ahead + "set_result = 0xC6\n"), "/b", " ",
         warned_report + fs1_report("09:05:20", refused), 1, warned_and_set,
         {{"sets", "1"}, {"server_clock", "1995-03-14 09:05:20"}}},
        {"warning, another key", fs1(ahead), "/b", "n", warned_report, 2, warned,
         {{"sets", "0"}, {"server_clock", "1995-03-14 09:05:20"}}},
        {"warning, extended key", fs1(ahead), "/bi", std::string("\0H", 2), warned_report, 2, warned,
         {{"sets", "0"}}},
        {"warning, Enter", fs1(ahead), "/ib", "\r", warned_report, 2, warned, {{"sets", "0"}}},
        {"warning, end of input", fs1(ahead), "/b", "", warned_report, 2, warned, {{"sets", "0"}}},
        {"warning, end of input, upper-case option", fs1(ahead), "/B", "", warned_report, 2, warned,
         {{"sets", "0"}}},
        {"server ahead, invisible sets without asking", fs1(ahead), "/i", "", "", 0, direct,
         {{"sets", "1"}, {"server_clock", "1995-03-14 09:05:09"}}},
        {"server ahead, no option", fs1(ahead), nullptr, "", banner + fs1_report("09:05:20", successful), 0,
         direct, {{"sets", "1"}}},

        // Across the century: with option b the server's two-digit year is
        // the year within 50 years of the PC's, from 50 before to 49 after.
        {"century, PC in 1980, server 30 is 1930",
         fs1("server_clock_bytes = 30 1 1 12 0 0 3\n", "loaded", "1980-01-01 12:00:00.00"), "/b", "n",
         banner + fs1_report_on("Tuesday     1  January    '80 12:00:00", "Wednesday   1  January    '30 12:00:00",
                                successful),
         0, direct, {{"sets", "1"}, {"last_set", "07 00 CA 50 01 01 0C 00 00"}}},
        {"century, PC in 1980, server 29 is 2029",
         fs1("server_clock_bytes = 29 12 31 12 0 0 1\n", "loaded", "1980-01-01 12:00:00.00"), "/b", "n",
         banner + fs1_report_on("Tuesday     1  January    '80 12:00:00", "Monday      31 December   '29 12:00:00",
                                "Warning") + warning,
         2, warned, {{"sets", "0"}}},
        {"century, PC in 1999, server 00 is 2000",
         fs1("server_clock_bytes = 0 1 1 0 0 0 6\n", "loaded", "1999-12-31 23:59:59.00"), "/b", "n",
         banner + fs1_report_on("Friday      31 December   '99 23:59:59", "Saturday    1  January    '00 00:00:00",
                                "Warning") + warning,
         2, warned, {{"sets", "0"}}},
        {"century, PC in 2000, server 99 is 1999",
         fs1("server_clock_bytes = 99 12 31 23 59 59 5\n", "loaded", "2000-01-01 00:00:00.00"), "/b", "n",
         banner + fs1_report_on("Saturday    1  January    '00 00:00:00", "Friday      31 December   '99 23:59:59",
                                successful),
         0, direct, {{"sets", "1"}, {"last_set", "07 00 CA 00 01 01 00 00 00"}}},
        {"century, PC in 2049, server 98 is 2098",
         fs1("server_clock_bytes = 98 6 1 12 0 0 0\n", "loaded", "2049-06-01 12:00:00.00"), "/b", "n",
         banner + fs1_report_on("Tuesday     1  June       '49 12:00:00", "Sunday      1  June       '98 12:00:00",
                                "Warning") + warning,
         2, warned, {{"sets", "0"}}},
        {"century, PC in 2050, server 99 is 2099",
         fs1("server_clock_bytes = 99 6 1 12 0 0 1\n", "loaded", "2050-06-01 12:00:00.00"), "/b", "n",
         banner + fs1_report_on("Wednesday   1  June       '50 12:00:00", "Monday      1  June       '99 12:00:00",
                                "Warning") + warning,
         2, warned, {{"sets", "0"}}},
        // A year byte past 99, which no real server sends, by its last two
        // digits: 126 is 2026, ahead of a PC in 2019.
        {"century, PC in 2019, server year byte 126 is 2026",
         fs1("server_clock_bytes = 126 6 1 12 0 0 1\n", "loaded", "2019-06-01 12:00:00.00"), "/b", "n",
         banner + fs1_report_on("Saturday    1  June       '19 12:00:00", "Monday      1  June       '126 12:00:00",
                                "Warning") + warning,
         2, warned, {{"sets", "0"}}},
        {"century, PC in 2079, server 80 is 2080",
         fs1("server_clock_bytes = 80 1 1 0 0 0 1\n", "loaded", "2079-12-31 23:59:59.00"), "/b", "n",
         banner + fs1_report_on("Sunday      31 December   '79 23:59:59", "Monday      1  January    '80 00:00:00",
                                "Warning") + warning,
         2, warned, {{"sets", "0"}}},
        {"century, PC in 2080, server 80 a day ahead",
         fs1("server_clock_bytes = 80 1 2 12 0 0 2\n", "loaded", "2080-01-01 12:00:00.00"), "/b", "n",
         banner + fs1_report_on("Monday      1  January    '80 12:00:00", "Tuesday     2  January    '80 12:00:00",
                                "Warning") + warning,
         2, warned, {{"sets", "0"}}},
        {"century, PC in 2085, server 85 a day ahead",
         fs1("server_clock_bytes = 85 1 2 12 0 0 2\n", "loaded", "2085-01-01 12:00:00.00"), "/b", "n",
         banner + fs1_report_on("Monday      1  January    '85 12:00:00", "Tuesday     2  January    '85 12:00:00",
                                "Warning") + warning,
         2, warned, {{"sets", "0"}}},
        {"century, PC in 2099, server 48 is 2148",
         fs1("server_clock_bytes = 48 1 1 12 0 0 1\n", "loaded", "2099-12-31 12:00:00.00"), "/b", "n",
         banner + fs1_report_on("Thursday    31 December   '99 12:00:00", "Monday      1  January    '48 12:00:00",
                                "Warning") + warning,
         2, warned, {{"sets", "0"}}},
        {"century, PC in 2099, server 49 is 2049",
         fs1("server_clock_bytes = 49 12 31 12 0 0 5\n", "loaded", "2099-12-31 12:00:00.00"), "/b", "n",
         banner + fs1_report_on("Thursday    31 December   '99 12:00:00", "Friday      31 December   '49 12:00:00",
                                successful),
         0, direct, {{"sets", "1"}, {"last_set", "07 00 CA 63 0C 1F 0C 00 00"}}},

        // No shell, no login, no option word: the run stops early.
        {"no shell", fs1(behind, "absent"), nullptr, "", banner + no_shell, 2, "E3:46", {{"sets", "0"}}},
        {"no shell, invisible", fs1(behind, "absent"), "/i", "", "", 2, "E3:46", {{"sets", "0"}}},
        {"access request refused", fs1(behind + "access_result = 0xFF\n"), nullptr, "", banner + no_shell, 2,
         "E3:46", {{"sets", "0"}}},
        {"not logged in", fs1(behind + "access_level = 0\n"), nullptr, "", banner + not_logged_in, 3, "E3:46",
         {{"sets", "0"}}},
        {"read rights only", fs1(behind + "access_level = 0x01\n"), nullptr, "", banner + not_logged_in, 3,
         "E3:46", {{"sets", "0"}}},
        {"not logged in, invisible", fs1(behind + "access_level = 0\n"), "/i", "", "", 3, "E3:46",
         {{"sets", "0"}}},
        {"usage", fs1(behind), "/x", "", usage, 4, "", {{"sets", "0"}}},
        {"usage, with i in the word", fs1(behind), "/i/b", "", usage, 4, "", {}},
    };
}

// The requests key that the workstation file holds after the run: the
// requests sent, when a shell was loaded to take them; none else.
inline const char* recorded_requests(const Scenario& s);

// The value of key in a workstation file, if the file has the key.
inline std::optional<std::string> file_value(const std::string& text, const std::string& key) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(first, eq - first);
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name != key) continue;
        std::string value = line.substr(eq + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r") + 1);
        return value;
    }
    return std::nullopt;
}

inline const char* recorded_requests(const Scenario& s) {
    bool loaded = file_value(s.workstation, "shell").value_or("absent") == "loaded";
    return loaded && *s.requests ? s.requests : nullptr;
}

// Each of the scenario's keys after the run, in the workstation file text.
inline void expect_keys_after(const Scenario& s, const std::string& text) {
    std::vector<FileKey> keys = s.after;
    keys.push_back({"requests", recorded_requests(s)});
    for (const FileKey& k : keys) {
        SCOPED_TRACE(k.key);
        std::optional<std::string> value = file_value(text, k.key);
        if (k.value)
            EXPECT_EQ(value.value_or("(missing)"), k.value) << text;
        else
            EXPECT_FALSE(value) << text;
    }
}

// What a failing test shows of its scenario.
inline void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

}  // namespace clockpush_scenarios
