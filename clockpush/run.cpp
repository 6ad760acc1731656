#include "run.h"

#include "clocks.h"
#include "dos_services.h"
#include "options.h"
#include "print.h"
#include "lost_output.h"
#include "records.h"
#include "report.h"
#include "requests.h"
#include "usage.h"

namespace {

constexpr uint8_t space_key = 0x20;

constexpr char banner[] = " clockpush - sets the file server's date and time from this PC's clock\n";

}  // namespace

const char usage_lines[] =
    " Usage clockpush /[options] \n"
    "                i=invisible - program produces no output \n"
    "                b=backjump  - program checks for server time leaping backwards \n";

namespace {

constexpr char no_shell_line[] = " Please load NETx or VLM's\n";
constexpr char not_logged_in_line[] = " You must be logged in to use hourmark\n";
constexpr char warning_lines[] =
    "\n Warning this brackwell will cause the servers \n"
    " time to jump backwards press space to call  \n"
    " any other key to cancel....\n";

// The run after the server has been read, when the set would move the
// server's clock backwards and the user asked to be warned.
uint16_t warning_path() {
    set_status(status_warning);
    print_report(current_connection);
    print_text(warning_lines);  // only option b leads here, and it clears invisible_mode
    exit_status = exit_cancelled;
    // The exit code is already exit_cancelled here, so redirected input that has run out, which
    // gives 1Ah, cancels like any key but space.
    if (read_key() != space_key) return exit_status;
    set_status(status_successful);
    exit_status = exit_agreed;
    if (set_server_clock() != 0) {
        set_status(status_refused);
        exit_status = exit_refused;
    }
    print_report(current_connection);
    return exit_status;
}

// Output that was lost is told in one line on standard error, in the words
// that logsift tells it with; the exit code stays the run's.
void tell_lost_output() {
    if (output_loss == output_whole) return;
    write_error_text("clockpush: standard output: ");
    write_error_text(output_loss == output_disk_full ? DISK_FULL_TOLD : WRITE_FAULT_TOLD);
    write_error_text(line_end);
}

}  // namespace

uint16_t run_clockpush(const char* tail, uint16_t length) {
    // The usage text appears even if an i was among the options, as invisible_mode is not asked.
    if (!take_options(tail, length)) {
        print_text(usage_lines);
        return exit_usage;
    }
    if (!invisible_mode) print_text(banner);

    read_access_flag = 0;
    write_access_flag = 0;
    if (!get_access_level(read_access_flag, write_access_flag)) {
        if (!invisible_mode) print_text(no_shell_line);
        return exit_status = exit_no_shell;
    }
    // Both flags must be 1: read 1 with write 0 still ends with code 3.
    if (read_access_flag < 1 || write_access_flag < 1) {
        if (!invisible_mode) print_text(not_logged_in_line);
        return exit_status = exit_not_logged_in;
    }

    current_connection = get_preferred_connection();
    get_server_info(current_connection);
    get_server_clock(current_connection);
    set_status(status_successful);

    // Without option b a backward set goes ahead unwarned.
    if (clock_would_go_back() && backjump_check) return warning_path();

    // Missing rights do not stop the set below, but they fix the exit code: a privilege answer of
    // 1 followed by a set answer of 0 still gives 1.
    uint16_t refused = check_console_privilege() != 0;
    if (refused) set_status(status_refused);
    print_report(current_connection);
    if (set_server_clock() != 0) refused = 1;  // not shown: the report came before the set
    exit_status = refused ? exit_refused : exit_agreed;
    return exit_status;
}

int program_main(const char* tail, uint16_t length) {
    uint16_t code = run_clockpush(tail, length);
    tell_lost_output();  // every print has written out its text already
    end_process(code);
    return code;
}
