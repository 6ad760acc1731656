#include "scan.h"

#include "clocktext.h"
#include "dos_services.h"
#include "errors.h"
#include "line_reader.h"
#include "output.h"
#include "run_start_end.h"
#include "single.h"
#include "text.h"

namespace {

constexpr char banner[] = "logsift - network time changes in the file server's error log";
constexpr char date_lead[] = "Output produced on ";
constexpr char date_time_gap[] = " At ";
constexpr char summary_label[] = "Network time changes= ";
constexpr char missing_log[] = "You must be in the directory SYSTEM to find SYS$LOG.ERR";
constexpr char log_name[] = "SYS$LOG.ERR";
constexpr char time_change_marker[] = "1.1.110";
constexpr uint8_t log_channel = 1;

Text empty_text() { return Text{nullptr, 0}; }

constexpr char no_cr_line_ends[] = "no CR line ends (copied in text mode?)";

// A missing log is told on standard output, and on standard error too when
// that is not the screen, where nobody may see it. Too few lines is no
// error. A log whose CR LF line ends became LF reads as one line: the
// likely cause follows whatever ended the run.
void scan_error_trap() {
    uint16_t number = error_code();
    if (number == error_file_not_found) {
        print_text(literal(missing_log), true);
        if (output_route() == route_screen) end_run(exit_failed);
    }
    if (number != error_past_end) report_error(number, error_place());
    if (lines_end_in_lf_only()) report_about_input(no_cr_line_ends);
    end_run(number == error_past_end ? exit_done : exit_failed);
}

}  // namespace

bool is_time_change(Text line) {
    Text marker = literal(time_change_marker);
    return texts_equal(prefix(line, marker.length), marker);
}

void scan_log() {
    set_error_trap(scan_error_trap);
    print_text(literal(banner), true);
    print_text(literal(date_lead), false);
    print_text(date_text(), false);
    print_text(literal(date_time_gap), false);
    print_text(time_text(), true);
    print_text(empty_text(), true);

    open_for_input(literal(log_name), log_channel);
    Single change_count = single_zero;
    keep_text(read_line(log_channel));  // the line before the next: kept_text
    for (;;) {
        pass_lines(log_channel, is_time_change, literal(time_change_marker));
        Text current_line = read_line(log_channel);
        if (is_time_change(current_line)) {
            change_count = single_add_one(change_count);
            print_text(kept_text(), true);
            print_text(current_line, true);
            print_text(empty_text(), true);
        }
        keep_text(current_line);
        if (at_end(log_channel)) break;
    }
    print_text(empty_text(), true);
    print_text(literal(summary_label), false);
    print_number(change_count);
    end_run(exit_done);
}

int program_main(const char*, uint16_t) {
    start_run();
    scan_log();
}
