// Whole runs of logsift on the fake machine: what the end-to-end runs on
// Linux cannot show (the screen route, DOS's line ends, faults of the
// machine, the order of the requests).
#include <gtest/gtest.h>

#include <algorithm>

#include "dos_codes.h"
#include "harness.h"
#include "scan_model.h"

namespace {

const std::string header =
    "logsift - network time changes in the file server's error log\r\n"
    "Output produced on 03-14-1995 At 09:05:09\r\n"
    "\r\n";

const std::string sample =
    "3-14-95 9:00:00 am:    SERVER-3.12-1\r\n"
    "1.1.110 Network time was changed by SUPERVISOR\r\n"
    "3-14-95 9:05:09 am:    SERVER-3.12-2\r\n"
    "Bindery open requested by the SERVER\r\n";

const std::string sample_out =
    "3-14-95 9:00:00 am:    SERVER-3.12-1\r\n"
    "1.1.110 Network time was changed by SUPERVISOR\r\n"
    "\r\n"
    "\r\n"
    "Network time changes=  1 \r\n";

int run_logsift(const machine::Setup& setup) {
    machine::install(setup);
    return fake::run_main("");
}

// A log and all that logsift answers to it.
struct RunCase {
    const char* what;
    std::string log;
    int code;
    std::string out, err;
};

void expect_run(const RunCase& c) {
    SCOPED_TRACE(c.what);
    machine::Setup setup;
    setup.log.bytes = c.log;
    EXPECT_EQ(run_logsift(setup), c.code);
    EXPECT_EQ(machine::state().out, c.out);
    EXPECT_EQ(machine::state().err, c.err);
}


TEST(Scan, ACompleteRunOnStandardOutput) {
    machine::Setup setup;
    setup.log.bytes = sample;
    EXPECT_EQ(run_logsift(setup), 0);
    EXPECT_EQ(machine::state().out, header + sample_out);
    EXPECT_EQ(machine::state().err, "");
    EXPECT_EQ(machine::state().opened, (std::vector<std::string>{"SYS$LOG.ERR"}));
    EXPECT_EQ(machine::state().closed, (std::vector<uint16_t>{machine::log_handle}));
    EXPECT_EQ(machine::state().break_state, setup.break_state);
    EXPECT_FALSE(fake::vectors_taken());
}

TEST(Scan, StartsByChoosingTheRouteAndTakesTheDateBeforeTheTime) {
    machine::Setup setup;
    setup.log.bytes = sample;
    run_logsift(setup);
    std::vector<uint8_t> f = machine::functions();
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f[0], dos_ioctl) << "the route first";
    auto date = std::find(f.begin(), f.end(), dos_get_date), time = std::find(f.begin(), f.end(), dos_get_time);
    ASSERT_NE(date, f.end());
    ASSERT_NE(time, f.end());
    EXPECT_LT(date, time);
    EXPECT_EQ(std::count(f.begin(), f.end(), dos_get_date), 1);
    EXPECT_EQ(std::count(f.begin(), f.end(), dos_get_time), 1);
    EXPECT_LT(std::find(f.begin(), f.end(), dos_break_state), date) << "Ctrl-Break checking off before the run prints";
}

TEST(Scan, OnTheScreen) {
    machine::Setup setup;
    setup.console_output = true;
    setup.log.bytes = sample;
    machine::install(setup);
    fake::screen().row = 2;
    EXPECT_EQ(fake::run_main(""), 0);
    const fake::Screen& s = fake::screen();
    auto row = [&](int r) {
        std::string line = s.line(r);
        return line.substr(0, line.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(row(2), "logsift - network time changes in the file server's error log");
    EXPECT_EQ(row(3), "Output produced on 03-14-1995 At 09:05:09");
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(row(5), "3-14-95 9:00:00 am:    SERVER-3.12-1");
    EXPECT_EQ(row(6), "1.1.110 Network time was changed by SUPERVISOR");
    EXPECT_EQ(row(7), "");
    EXPECT_EQ(row(8), "");
    EXPECT_EQ(row(9), "Network time changes=  1");
    EXPECT_EQ(s.row, 10);
    EXPECT_EQ(s.col, 0);
    EXPECT_EQ(machine::state().out, "");
}

// Redirected, the message goes where the user may not look: standard error
// names the file too. On the screen the message is all.
TEST(Scan, AMissingLogIsToldOnStandardOutputAndOffTheScreenOnStandardError) {
    machine::Setup setup;
    setup.log.present = false;
    EXPECT_EQ(run_logsift(setup), 1);
    EXPECT_EQ(machine::state().out, header + "You must be in the directory SYSTEM to find SYS$LOG.ERR\r\n");
    EXPECT_EQ(machine::state().err, "logsift: SYS$LOG.ERR: file not found (error 53)\r\n");

    setup.console_output = true;
    machine::install(setup);
    fake::screen().row = 0;
    EXPECT_EQ(fake::run_main(""), 1);
    std::string row = fake::screen().line(3);
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), "You must be in the directory SYSTEM to find SYS$LOG.ERR");
    EXPECT_EQ(machine::state().err, "");
}

TEST(Scan, AFailedReadKeepsTheMatchesPrintedSoFar) {
    machine::Setup setup;
    setup.log.bytes = sample + std::string(600, 'x') + "\r\n";
    setup.log.failing_read = 1;
    setup.log.read_error = 5;
    setup.log.extended_error = dos_lock_violation;
    EXPECT_EQ(run_logsift(setup), 1);
    EXPECT_EQ(machine::state().out,
              header + "3-14-95 9:00:00 am:    SERVER-3.12-1\r\n1.1.110 Network time was changed by SUPERVISOR\r\n\r\n");
    EXPECT_EQ(machine::state().err, "logsift: SYS$LOG.ERR: sharing or lock violation (error 70)\r\n");
    EXPECT_EQ(machine::state().closed, (std::vector<uint16_t>{machine::log_handle}));
    EXPECT_EQ(machine::state().break_state, setup.break_state);
}

TEST(Scan, ACriticalErrorOnStandardOutputEndsTheRun) {
    machine::Setup setup;
    setup.log.bytes = sample;
    setup.failing_write = 10;
    EXPECT_EQ(run_logsift(setup), 1);
    EXPECT_EQ(machine::state().out, header.substr(0, 10));
    EXPECT_EQ(machine::state().err, "logsift: standard output: write fault (error 25)\r\n");
}

// A write refused with no critical error behind it loses its own byte: the
// requests of the bytes after it go on as before.
TEST(Scan, AFailedWriteThatIsNoCriticalErrorLosesItsByteOnly) {
    machine::Setup setup;
    setup.log.bytes = sample;
    setup.failing_write = 10;
    setup.write_critical = 0;
    EXPECT_EQ(run_logsift(setup), 0);
    EXPECT_EQ(machine::state().out, (header + sample_out).erase(10, 1));
    EXPECT_EQ(machine::state().err, "");
}

TEST(Scan, ACriticalErrorWhileTellingAMissingLogIsReported) {
    machine::Setup setup;
    setup.log.present = false;
    setup.failing_write = static_cast<int>(header.size()) + 3;  // inside the message
    setup.write_critical = critical_error_struck | critical_error_on_device | critical_out_of_paper;
    EXPECT_EQ(run_logsift(setup), 1);
    EXPECT_EQ(machine::state().out, header + "You");
    EXPECT_EQ(machine::state().err, "logsift: standard output: printer out of paper (error 27)\r\n");
}

// A write that takes fewer bytes than it was given is a full disk; the
// commit at the end tells what was lost at the last flush. Either ends the
// run with one line, and nothing is written after the short write.
TEST(Scan, LostOutputEndsTheRunWithOneLine) {
    const std::string full = header + sample_out;
    const std::string disk_full = "logsift: standard output: disk full (error 61)\r\n";
    const std::string missing = header + "You must be in the directory SYSTEM to find SYS$LOG.ERR\r\n";
    struct Case {
        const char* what;
        bool log_present;
        std::string log;
        int disk_room;
        uint16_t commit_error, commit_critical;
        int code;
        std::string out, err;
    } cases[] = {
        {"the disk fills mid-run", true, sample, 20, 0, 0, 1, full.substr(0, 20), disk_full},
        {"the disk fills while a missing log is told", false, "", static_cast<int>(header.size()) + 3, 0, 0, 1,
         header + "You", disk_full},
        {"the disk fills on the last byte", true, sample, static_cast<int>(full.size()) - 1, 0, 0, 1,
         full.substr(0, full.size() - 1), disk_full},
        {"exactly full: nothing lost", true, sample, static_cast<int>(full.size()), 0, 0, 0, full, ""},
        {"the commit finds the disk full", true, sample, -1, dos_disk_full, 0, 1, full, disk_full},
        {"the commit finds it after a log too short to scan", true, "one line\r\n", -1, dos_disk_full, 0, 1, header,
         disk_full},
        {"the commit finds it after a missing log", false, "", -1, dos_disk_full, 0, 1, missing,
         "logsift: SYS$LOG.ERR: file not found (error 53)\r\n" + disk_full},
        {"the commit meets a write fault", true, sample, -1, 0, critical_error_struck | critical_write_fault, 1, full,
         "logsift: standard output: write fault (error 25)\r\n"},
        // DOS before 3.3 knows no commit; a device has nothing to commit.
        {"a commit refused as an unknown function", true, sample, -1, dos_invalid_function, 0, 0, full, ""},
        {"the disk full, then the commit fails too: one line", true, sample, 20, dos_disk_full, 0, 1, full.substr(0, 20),
         disk_full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine::Setup setup;
        setup.log.present = c.log_present;
        setup.log.bytes = c.log;
        setup.disk_room = c.disk_room;
        setup.commit_error = c.commit_error;
        setup.commit_critical = c.commit_critical;
        EXPECT_EQ(run_logsift(setup), c.code);
        EXPECT_EQ(machine::state().out, c.out);
        EXPECT_EQ(machine::state().err, c.err);
        if (c.disk_room >= 0 && c.disk_room < static_cast<int>(c.out.size() + 1) && c.code)
            EXPECT_EQ(machine::state().writes, c.disk_room + 1) << "no write after the short one";
        EXPECT_EQ(machine::state().commits, 1);
        if (c.log_present && !machine::state().opened.empty())
            EXPECT_EQ(machine::state().closed, (std::vector<uint16_t>{machine::log_handle}));
    }
}

// The commit is asked once, of standard output, after its last write and
// before the exit.
TEST(Scan, StandardOutputIsCommittedBeforeTheExit) {
    machine::Setup setup;
    setup.log.bytes = sample;
    run_logsift(setup);
    const std::vector<fake::Call>& calls = fake::calls();
    ASSERT_GE(calls.size(), 2u);
    auto commit = std::find_if(calls.begin(), calls.end(), [](const fake::Call& c) { return c.in.ah == dos_commit_file; });
    ASSERT_NE(commit, calls.end());
    EXPECT_EQ(commit->in.bx, standard_output);
    auto last_write = std::find_if(calls.rbegin(), calls.rend(), [](const fake::Call& c) { return c.in.ah == dos_write; });
    EXPECT_LT(last_write.base() - 1, commit);
    EXPECT_LT(commit, calls.end() - 1);
    EXPECT_EQ(calls.back().in.ah, dos_exit);
}

TEST(Scan, TooFewLinesEndQuietly) {
    for (const char* log : {"", "\x1a" "1.1.110\r\n1.1.110\r\n", "one line\r\n", "one line, no end"}) {
        machine::Setup setup;
        setup.log.bytes = log;
        EXPECT_EQ(run_logsift(setup), 0) << log;
        EXPECT_EQ(machine::state().out, header) << log;
        EXPECT_EQ(machine::state().err, "") << log;
    }
}

// A log whose CR LF line ends became LF reads as one line: however that
// ends the run, standard error tells the likely cause after it. A log with
// a line that ends at a CR, or with no LF at all, is not such a log.
TEST(Scan, ALogWithoutCrLineEndsIsToldOnStandardError) {
    const std::string no_cr = "logsift: SYS$LOG.ERR: no CR line ends (copied in text mode?)\r\n";
    const std::string lf_lines = "3-14-95 9:00:00 am:    SERVER-3.12-1\n1.1.110 Network time was changed\n";
    std::string long_lf_log;
    while (long_lf_log.size() <= 32766) long_lf_log += lf_lines;
    const RunCase cases[] = {
        {"LF line ends", lf_lines, 0, header, no_cr},
        {"a CR after an LF is data, not a line end", "a\n\rb\n1.1.110\n", 0, header, no_cr},
        {"LF line ends past the longest line", long_lf_log, 1, header,
         "logsift: SYS$LOG.ERR: line longer than 32766 bytes (error 5)\r\n" + no_cr},
        {"LF line ends up to a Ctrl-Z", "a\nb\n\x1a" "c\r\nd\r\n", 0, header, no_cr},
        {"an LF inside a line that ends at a CR", "a\nb\r1.1.110\n", 0,
         header + "a\r\nb\r\n1.1.110\r\n\r\n\r\n\r\nNetwork time changes=  1 \r\n", ""},
        {"LF line ends after one CR line end", "head\r\na\nb\n", 0, header + "\r\nNetwork time changes=  0 \r\n", ""},
        {"no LF and no CR", "one line, no end", 0, header, ""},
    };
    for (const RunCase& c : cases) expect_run(c);
}

// The limits as the manual page states them: a line of 32,766 bytes, and
// 40,000 bytes for the line before and the line being read.
TEST(Scan, StorageAndLengthLimits) {
    const std::string longest_match = "1.1.110" + std::string(32766 - 7, 'm');
    const std::string before_it(40000 - 32766, 'b');
    const RunCase cases[] = {
        {"one byte past the longest line", "a\r\n" + std::string(32767, 'x') + "\r\n", 1, header,
         "logsift: SYS$LOG.ERR: line longer than 32766 bytes (error 5)\r\n"},
        {"the longest line beside a line that fills the storage with it", before_it + "\r\n" + longest_match + "\r\n", 0,
         header + before_it + "\r\n" + longest_match + "\r\n\r\n\r\nNetwork time changes=  1 \r\n", ""},
        {"the longest line beside a line of one byte more", before_it + "b\r\n" + longest_match + "\r\n", 1, header,
         "logsift: SYS$LOG.ERR: line too long for the string storage (error 14)\r\n"},
    };
    for (const RunCase& c : cases) expect_run(c);
}

// The line before a match is printed after the next line has been read, and
// reading may have filled the input block again by then.
TEST(Scan, TheLineBeforeAMatchOutlivesTheBlockItWasReadFrom) {
    auto x = [](size_t n) { return std::string(n, 'x'); };
    const std::string match = "1.1.110 changed";
    const struct {
        const char* what;
        std::string log;
    } cases[] = {
        {"its CR LF ends the block", "a\r\n" + x(507) + "\r\n" + match + "\r\n"},
        {"its CR ends the block, the LF begins the next", "a\r\n" + x(508) + "\r\n" + match + "\r\n"},
        {"the match runs into the next block", "a\r\n" + x(400) + "\r\n" + match + x(300) + "\r\n"},
        {"both run across a boundary", "a\r\n" + x(700) + "\r\n" + match + x(800) + "\r\nb\r\n" + match + "\r\n"},
        {"a NUL splits it", "a\r\n" + x(20) + std::string(1, '\0') + x(20) + "\r\n" + match + x(600) + "\r\n"},
        {"it holds LF runs across a boundary", "a\r\n" + x(505) + "\n\n\n\r" + x(3) + "\r\n" + match + "\r\n"},
        {"the match is last and ends the block", "a\r\n" + x(500) + "\r\n" + match.substr(0, 7) + "\r\n"},
    };
    for (const auto& c : cases) {
        machine::Setup setup;
        setup.log.bytes = c.log;
        EXPECT_EQ(run_logsift(setup), 0) << c.what;
        EXPECT_EQ(machine::state().out, header + scan_model::scan_output(c.log, "\r\n")) << c.what;
    }
}

// Lines that cannot match are taken in a tight loop; what ends it must leave
// the run as a line-by-line scan would.
TEST(Scan, LinesTakenAheadOfAMatch) {
    const struct {
        const char* what;
        std::string log;
    } cases[] = {
        {"a Ctrl-Z right after a line end", "a\r\nb\r\nc\r\n\x1a" "1.1.110 after the end mark\r\n"},
        {"a Ctrl-Z after a CR alone", "a\rb\rc\r\x1a" "1.1.110 after the end mark\r"},
        {"the line before begins as a match does", "a\r\n1.1.11 near\r\n1.1.110 changed\r\nb\r\n"},
        {"lines ended by CR alone", "a\rb\rc\r1.1.110 changed\rd\r"},
        {"a match after many lines", "a\r\nb\r\n\r\nc\r\n1.1.110 changed\r\n1.1.110 again\r\nd\r\n"},
        {"a short line and a TAB", "a\r\n1\r\nb\tc\r\n1.1.110 changed\r\n"},
        {"lines that begin with the marker's first byte only", "a\r\n1-2-91 x\r\n10-2-91\r\n1.1.110 changed\r\n"},
        {"the last line ends with the block and the file", "a\r\n" + std::string(507, 'x') + "\r\n"},
        {"a Ctrl-Z first in the next block", "a\r\n" + std::string(507, 'x') + "\r\n\x1a" "1.1.110 after the end\r\n"},
        {"a match first in the next block", "a\r\n" + std::string(507, 'x') + "\r\n1.1.110 changed\r\n"},
    };
    for (const auto& c : cases) {
        machine::Setup setup;
        setup.log.bytes = c.log;
        EXPECT_EQ(run_logsift(setup), 0) << c.what;
        EXPECT_EQ(machine::state().out, header + scan_model::scan_output(c.log, "\r\n")) << c.what;
    }
}

// A crashed server's log: entries, holes of NULs (one of three times the
// string storage, larger than the reader's room; one of a block and a
// byte), entries.
TEST(Scan, HolesOfNulsAreDropped) {
    machine::Setup setup;
    setup.log.bytes = scan_model::mixed_log(9, 3000) + std::string(120000, '\0') +
                      "1.1.110 after the hole\r\n" + std::string(513, '\0') + "\r\n1.1.110 after a line of NULs\r\n" +
                      scan_model::mixed_log(10, 3000);
    EXPECT_EQ(run_logsift(setup), 0);
    EXPECT_EQ(machine::state().out, header + scan_model::scan_output(setup.log.bytes, "\r\n"));
}

TEST(Scan, AgreesWithThePlainModelOnMixedLogs) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        machine::Setup setup;
        setup.log.bytes = scan_model::mixed_log(seed, seed == 5 ? 300000 : 40000);  // 5: past the reader's room, often
        if (seed == 4) setup.log.bytes += "\x1a" "1.1.110 after the end mark\r\n";
        EXPECT_EQ(run_logsift(setup), 0) << seed;
        EXPECT_EQ(machine::state().out, header + scan_model::scan_output(setup.log.bytes, "\r\n")) << seed;
    }
}

}  // namespace
