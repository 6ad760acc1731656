// Logs and what logsift makes of them, for the end-to-end runs of the Linux
// program and of LOGSIFT.COM in DOSBox. Texts use LF line ends: on DOS each
// LF of the output is CR LF.
#pragma once
#include <string>
#include <vector>

#include "case_names.h"
#include "scan_model.h"

namespace fixtures {

// A workstation file that freezes the PC's clock; the header shows it.
inline std::string workstation() {
    return "# logsift's runs: the clock stands half a second before 09:05:09\n"
           "pc_clock = 1995-03-14 09:05:08.50\n";
}

inline std::string header() {
    return "logsift - network time changes in the file server's error log\n"
           "Output produced on 03-14-1995 At 09:05:09\n"
           "\n";
}

enum class Kind {
    file,        // SYS$LOG.ERR holds log
    directory,   // SYS$LOG.ERR is a directory
    unreadable,  // SYS$LOG.ERR holds log and nobody but its owner may read it
    missing,     // no SYS$LOG.ERR
};

struct Outcome {
    std::string out;  // standard output
    std::string err;  // standard error (the Linux build's LF line end)
    int code;
};

struct LogCase {
    std::string name;
    Kind kind;
    std::string log;
    Outcome expected;  // on every build
};

inline void PrintTo(const LogCase& c, std::ostream* os) { support::print_case(c.name, os); }

inline std::string summary(int count) { return "\nNetwork time changes=  " + std::to_string(count) + " \n"; }

inline std::string error_line(const std::string& what) { return "logsift: SYS$LOG.ERR: " + what + "\n"; }

inline std::vector<LogCase> log_cases() {
    const std::string h = header();
    const std::string longest(32766, 'x');
    const std::string marker_line = "1.1.110" + std::string(8000, 'm');
    const std::string before_20000(20000, 'b');
    const std::string marker_20000 = "1.1.110" + std::string(20000 - 7, 'm');
    const std::string longest_match = "1.1.110" + longest.substr(7);
    const std::string before_longest(40000 - 32766, 'b');  // with the longest line, the storage full
    const std::string mixed = scan_model::mixed_log(7, 60000);  // lines across every kind of block boundary
    const std::string missing = "You must be in the directory SYSTEM to find SYS$LOG.ERR\n";
    return {
        {"matches",
         Kind::file,
         "1.1.110 Network time was changed by SUPERVISOR (first line)\r\n"
         "1.1.110 Network time was changed by SUPERVISOR\r\n"
         "1.1.110 Network time was changed by CLOCKPUSH\r\n"
         "3-14-95 9:05:07 am:    SERVER-3.12-204\r\n"
         "1.1.110 Network time was changed by ADMIN",
         {h + "1.1.110 Network time was changed by SUPERVISOR (first line)\n"
              "1.1.110 Network time was changed by SUPERVISOR\n\n"
              "1.1.110 Network time was changed by SUPERVISOR\n"
              "1.1.110 Network time was changed by CLOCKPUSH\n\n"
              "3-14-95 9:05:07 am:    SERVER-3.12-204\n"
              "1.1.110 Network time was changed by ADMIN\n\n" +
              summary(3),
          "", 0}},
        {"marker shapes",
         Kind::file,
         "head\r\n1.1.110\r\n1.1.11\r\n 1.1.110 indented\r\n\t1.1.110\r\n1.1.1100\r\n1.1.110\r\n",
         {h + "head\n1.1.110\n\n\t1.1.110\n1.1.1100\n\n1.1.1100\n1.1.110\n\n" + summary(3), "", 0}},
        {"no match",
         Kind::file,
         "3-14-95 9:00:00 am:    SERVER-3.12-1\r\nBindery open requested by the SERVER\r\n",
         {h + summary(0), "", 0}},
        {"empty", Kind::file, "", {h, "", 0}},
        {"one line", Kind::file, "1.1.110 Network time was changed by SUPERVISOR\r\n", {h, "", 0}},
        {"ctrl-z inside",
         Kind::file,
         "head\r\n1.1.110 before the end mark\r\n\x1a" "1.1.110 after it\r\n",
         {h + "head\n1.1.110 before the end mark\n\n" + summary(1), "", 0}},
        // Ctrl-Z behind a last line end that falls on a chunk's last byte,
        // as the Linux build compares the log by vectors.
        {"ctrl-z behind a line end on a chunk's edge",
         Kind::file,
         "h\r\n1.1.110 x\r\nb\r\n" + std::string(127, 'x') + "\r\n\x1a",
         {h + "h\n1.1.110 x\n\n" + summary(1), "", 0}},
        {"lf only",
         Kind::file,
         "head\n1.1.110 Network time was changed\n",
         {h, error_line("no CR line ends (copied in text mode?)"), 0}},
        {"lf inside a line",
         Kind::file,
         "head\r\nwhen\nwho\r\n1.1.110 changed\r\n",
         {h + "when\nwho\n1.1.110 changed\n\n" + summary(1), "", 0}},
        {"longest line",
         Kind::file,
         "head\r\n1.1.110" + longest.substr(7) + "\r\n",
         {h + "head\n1.1.110" + longest.substr(7) + "\n\n" + summary(1), "", 0}},
        {"line too long",
         Kind::file,
         "head\r\n" + longest + "x\r\n1.1.110\r\n",
         {h, error_line("line longer than 32766 bytes (error 5)"), 1}},
        // The string storage holds 40,000 bytes: the kept line and the line
        // being read side by side.
        {"two lines filling the storage",
         Kind::file,
         "head\r\n" + before_20000 + "\r\n" + marker_20000 + "\r\n",
         {h + before_20000 + "\n" + marker_20000 + "\n\n" + summary(1), "", 0}},
        {"one byte past the storage",
         Kind::file,
         "head\r\n" + before_20000 + "\r\n" + marker_20000 + "m\r\n",
         {h, error_line("line too long for the string storage (error 14)"), 1}},
        {"the longest line beside a line that fills the storage with it",
         Kind::file,
         "head\r\n" + before_longest + "\r\n" + longest_match + "\r\n",
         {h + before_longest + "\n" + longest_match + "\n\n" + summary(1), "", 0}},
        {"the longest line beside a line of one byte more",
         Kind::file,
         "head\r\n" + before_longest + "b\r\n" + longest_match + "\r\n",
         {h, error_line("line too long for the string storage (error 14)"), 1}},
        {"two long lines",
         Kind::file,
         "head\r\n" + longest + "\r\n" + marker_line + "\r\n",
         {h, error_line("line too long for the string storage (error 14)"), 1}},
        {"mixed lines", Kind::file, mixed, {h + scan_model::scan_output(mixed, "\n"), "", 0}},
        {"a hole of NULs",
         Kind::file,
         "head\r\n" + std::string(100000, '\0') + "\r\n1.1.110 after a hole\r\n",
         {h + "\n1.1.110 after a hole\n\n" + summary(1), "", 0}},
        {"directory", Kind::directory, "", {h, error_line("access denied (error 75)"), 1}},
        {"unreadable", Kind::unreadable, "head\r\n1.1.110\r\n", {h, error_line("access denied (error 75)"), 1}},
        {"missing", Kind::missing, "", {h + missing, error_line("file not found (error 53)"), 1}},
    };
}

}  // namespace fixtures
