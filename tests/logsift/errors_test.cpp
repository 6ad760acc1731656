// Error numbers from DOS's answers and from critical errors, the trap, the
// line that tells an error, and the end of the run.
#include <gtest/gtest.h>

#include "dos_codes.h"
#include "harness.h"
#include "line_reader.h"
#include "output.h"

namespace {

// These flags are combined with a DOS error code to make a critical error's kind. In a setup, a
// kind of 0 means that no critical error strikes.
constexpr uint16_t struck = critical_error_struck;
constexpr uint16_t on_device = critical_error_on_device;

// One refused open: the code DOS returns, its answer when asked for the extended error, the kind
// of critical error, and the error number that must come out. The fake looks at the critical error
// first, which is why those rows leave dos_code at 0.
struct OpenCase {
    const char* what;
    uint16_t dos_code, extended, critical;
    int error;
};

// Access denied is the one answer that the extended error refines: a sharing or lock violation
// turns it into error_sharing, while a network denial leaves it as error_access_denied. Running
// out of handles and an invalid access code both come out as file not found.
TEST(OpenForInput, ErrorFromDosAnswer) {
    const OpenCase cases[] = {
        {"file not found", dos_file_not_found, 0, 0, error_file_not_found},
        {"path not found", dos_path_not_found, 0, 0, error_path_not_found},
        {"no handle left", dos_too_many_open_files, 0, 0, error_file_not_found},
        {"access denied", dos_access_denied, dos_access_denied, 0, error_access_denied},
        {"denied by a sharing violation", dos_access_denied, dos_sharing_violation, 0, error_sharing},
        {"denied by a lock violation", dos_access_denied, dos_lock_violation, 0, error_sharing},
        {"denied, extended error a network one", dos_access_denied, dos_network_access_denied, 0,
         error_access_denied},
        {"invalid access code", dos_invalid_access_code, 0, 0, error_file_not_found},
        {"a critical error: drive not ready", 0, 0, struck | critical_not_ready, error_drive_not_ready},
        {"a critical error: general failure", 0, 0, struck | critical_general_failure, error_device_io},
    };
    for (const OpenCase& c : cases) {
        machine::Setup setup;
        // Without this the fake would let the open succeed and never use open_error.
        setup.log.present = false;
        setup.log.open_error = c.dos_code;
        setup.log.extended_error = c.extended;
        setup.log.open_critical = c.critical;
        machine::install(setup);
        harness::Outcome o = harness::run([] { open_for_input(literal("SYS$LOG.ERR"), 1); });
        EXPECT_EQ(o.error, c.error) << c.what;
        EXPECT_EQ(o.code, exit_failed) << c.what;
        EXPECT_TRUE(machine::state().closed.empty()) << c.what << ": nothing was open";
    }
}

TEST(OpenForInput, OpensTheNameReadOnly) {
    machine::install(machine::Setup{});
    harness::run([] { open_for_input(literal("SYS$LOG.ERR"), 1); });
    EXPECT_EQ(machine::state().opened, (std::vector<std::string>{"SYS$LOG.ERR"}));
    EXPECT_EQ(machine::state().open_modes, (std::vector<uint8_t>{open_read_only}));
    EXPECT_TRUE(machine::state().raw_mode.empty()) << "a disk file keeps its mode";
}

// The device flag changes what the fake says of the log's handle, and with it the expected number:
// the same dos_access_denied is error_access_denied on a disk file but error_device_io on a
// device.
struct ReadCase {
    const char* what;
    bool device;
    uint16_t dos_code, extended, critical;
    int error;
};

TEST(ReadLine, ErrorFromAFailedRead) {
    const ReadCase cases[] = {
        {"access denied", false, dos_access_denied, dos_access_denied, 0, error_access_denied},
        {"sharing violation", false, dos_access_denied, dos_sharing_violation, 0, error_sharing},
        {"lock violation", false, dos_access_denied, dos_lock_violation, 0, error_sharing},
        {"a device read fails", true, dos_access_denied, 0, 0, error_device_io},
        {"drive not ready", false, 0, 0, struck | critical_not_ready, error_drive_not_ready},
        {"device not ready", true, 0, 0, struck | on_device | critical_not_ready, error_device_not_ready},
        {"read fault", false, 0, 0, struck | critical_read_fault, error_device_io},
    };
    for (const ReadCase& c : cases) {
        machine::Setup setup;
        // 514 bytes in all: a line of 512 and its line end.
        setup.log.bytes = std::string(512, 'a') + "\r\n";
        setup.log.device = c.device;
        // Reads are counted from 0, so the second read of a disk file fails and the fourth of a
        // device.
        setup.log.failing_read = c.device ? 3 : 1;  // after some bytes came in
        setup.log.read_error = c.dos_code;
        setup.log.extended_error = c.extended;
        setup.log.read_critical = c.critical;
        machine::install(setup);
        harness::Outcome o = harness::run([] {
            open_for_input(literal("SYS$LOG.ERR"), 1);
            read_line(1);
        });
        EXPECT_EQ(o.error, c.error) << c.what;
        // The failed read must still lead to the file being closed, and exactly once.
        EXPECT_EQ(machine::state().closed, (std::vector<uint16_t>{machine::log_handle})) << c.what;
    }
}

// The device flag matters for not ready, which is error 71 on a drive and 24 on a device. Unknown
// media and write fault give the same number with it or without it. Sharing and lock violations
// join write protection under error_sharing.
TEST(CriticalError, NumberByKind) {
    struct Kind {
        uint16_t kind;
        int error;
    } kinds[] = {
        {struck | critical_write_protected, error_sharing},
        {struck | critical_unknown_unit, error_bad_unit},
        {struck | critical_not_ready, error_drive_not_ready},
        {struck | on_device | critical_not_ready, error_device_not_ready},
        {struck | critical_unknown_command, error_device_io},
        {struck | critical_data_error, error_device_io},
        {struck | critical_unknown_media, error_unknown_media},
        {struck | on_device | critical_unknown_media, error_unknown_media},
        {struck | critical_sector_not_found, error_device_io},
        {struck | on_device | critical_out_of_paper, error_out_of_paper},
        {struck | critical_write_fault, error_write_fault},
        {struck | on_device | critical_write_fault, error_write_fault},
        {struck | critical_read_fault, error_device_io},
        {struck | critical_general_failure, error_device_io},
        {struck | critical_sharing_violation, error_sharing},
        {struck | critical_lock_violation, error_sharing},
        {struck | critical_invalid_disk_change, error_device_io},
    };
    // Hexadecimal shows the flags and the code of a failing kind apart.
    for (const Kind& k : kinds) EXPECT_EQ(critical_error_number(k.kind), k.error) << std::hex << k.kind;
}

// The trap itself raises a second error, which must go to the report instead of entering the trap
// again. The two errors differ on purpose: the line on standard error shows 57, the one raised
// inside, and not the write fault's 25. That after stays 0 shows that raise_error did not come
// back to its caller.
TEST(ErrorTrap, ReceivesTheErrorOnceAndNeverReturns) {
    machine::install(machine::Setup{});
    static int entered, after;
    // Statics outlive a test, so they are cleared here in case the test is repeated in one
    // process.
    entered = after = 0;
    int code = fake::run_program([] {
        start_run();
        set_error_trap([] {
            ++entered;
            raise_error(error_device_io, place_output);  // inside the trap: not trapped again
        });
        raise_error(error_write_fault, place_output);
        ++after;
        return 0;
    });
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(code, exit_failed);
    EXPECT_EQ(machine::state().err, "logsift: standard output: device or network failure (error 57)\r\n");
}

// Reading a channel that was never opened raises error 52, and with no trap set the run ends with
// its report. The line has no file name, as no open has supplied one; once SYS$LOG.ERR has been
// opened, the same error is reported with the name in front.
TEST(ErrorTrap, AnErrorWithNoTrapIsReported) {
    machine::install(machine::Setup{});
    int code = fake::run_program([] {
        start_run();
        read_line(1);
        return 0;
    });
    EXPECT_EQ(code, exit_failed);
    EXPECT_EQ(machine::state().err, "logsift: file not open (error 52)\r\n");
    EXPECT_EQ(machine::state().out, "");
}

// The place decides what the line names, the opened file or standard output. A number without a
// text of its own, such as 200, is still reported, as "failed" with the number.
TEST(ErrorTrap, ReportLineNamesTheFileAndTheError) {
    struct Report {
        int number;
        ErrorPlace place;
        const char* line;
    } reports[] = {
        {error_access_denied, place_input, "logsift: SYS$LOG.ERR: access denied (error 75)\r\n"},
        {error_sharing, place_input, "logsift: SYS$LOG.ERR: sharing or lock violation (error 70)\r\n"},
        {error_path_not_found, place_input, "logsift: SYS$LOG.ERR: path not found (error 76)\r\n"},
        {error_line_too_long, place_input, "logsift: SYS$LOG.ERR: line longer than 32766 bytes (error 5)\r\n"},
        {error_out_of_string_space, place_input,
         "logsift: SYS$LOG.ERR: line too long for the string storage (error 14)\r\n"},
        {error_drive_not_ready, place_input, "logsift: SYS$LOG.ERR: drive not ready (error 71)\r\n"},
        {error_write_fault, place_output, "logsift: standard output: write fault (error 25)\r\n"},
        {error_out_of_paper, place_output, "logsift: standard output: printer out of paper (error 27)\r\n"},
        {error_disk_full, place_output, "logsift: standard output: disk full (error 61)\r\n"},
        {error_device_not_ready, place_input, "logsift: SYS$LOG.ERR: device not ready (error 24)\r\n"},
        {error_bad_channel, place_input, "logsift: SYS$LOG.ERR: file not open (error 52)\r\n"},
        {error_file_not_found, place_input, "logsift: SYS$LOG.ERR: file not found (error 53)\r\n"},
        {error_channel_open, place_input, "logsift: SYS$LOG.ERR: file already open (error 55)\r\n"},
        {error_device_io, place_input, "logsift: SYS$LOG.ERR: device or network failure (error 57)\r\n"},
        {error_past_end, place_input, "logsift: SYS$LOG.ERR: input past end of file (error 62)\r\n"},
        {error_bad_unit, place_input, "logsift: SYS$LOG.ERR: drive or device unavailable (error 68)\r\n"},
        {error_unknown_media, place_input, "logsift: SYS$LOG.ERR: unrecognised disk (error 72)\r\n"},
        {200, place_input, "logsift: SYS$LOG.ERR: failed (error 200)\r\n"},
    };
    for (const Report& r : reports) {
        machine::install(machine::Setup{});
        // The row passes through statics because the lambda captures nothing.
        static int number;
        static ErrorPlace place;
        number = r.number;
        place = r.place;
        harness::run([] {
            // The open supplies the name that the line for place_input begins with.
            open_for_input(literal("SYS$LOG.ERR"), 1);
            report_error(static_cast<uint16_t>(number), place);
        });
        EXPECT_EQ(machine::state().err, r.line);
    }
}

// Both break states are tried, so a run that put back a fixed value instead of the one it found
// would fail one of the two rounds.
TEST(EndRun, ClosesTheFileGivesBackBreakStateAndVectors) {
    for (uint8_t found : {uint8_t{0}, uint8_t{1}}) {
        machine::Setup setup;
        setup.break_state = found;
        setup.log.bytes = "a\r\n";
        machine::install(setup);
        static bool taken_during, checking_off;
        int code = fake::run_program([] {
            start_run();
            // Both facts are sampled inside the run, between start_run and end_run, since
            // afterwards the vectors and the break state have been given back.
            taken_during = fake::vectors_taken();
            checking_off = machine::state().break_state == 0;
            open_for_input(literal("SYS$LOG.ERR"), 1);
            end_run(exit_done);
            return 0;
        });
        EXPECT_EQ(code, exit_done);
        EXPECT_TRUE(taken_during);
        EXPECT_TRUE(checking_off) << "Ctrl-Break checking is off during the run";
        EXPECT_FALSE(fake::vectors_taken());
        EXPECT_EQ(machine::state().break_state, found);
        EXPECT_EQ(machine::state().closed, (std::vector<uint16_t>{machine::log_handle}));
        // The exit must be the last DOS call: closing the file and restoring the break state are
        // DOS calls too, and have to come before it.
        EXPECT_EQ(machine::functions().back(), dos_exit);
    }
}

}  // namespace
