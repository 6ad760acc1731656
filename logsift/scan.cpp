#include "scan.h"

#include "clocktext.h"
#include "dos.h"
#include "errors.h"
#include "input.h"
#include "output.h"
#include "run.h"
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

bool is_time_change(Text line) {
    Text marker = literal(time_change_marker);
    return texts_equal(prefix(line, marker.length), marker);
}

// A missing log is told on standard output; a log of fewer than two lines
// simply has nothing to show; every other error is told on standard error.
void scan_error_trap() {
    uint16_t number = error_code();
    if (number == error_file_not_found) {
        print_text(literal(missing_log), true);
        end_run(exit_failed);
    }
    if (number == error_past_end) end_run(exit_done);
    end_run_for_error();
}

}  // namespace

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
        pass_lines(log_channel, literal(time_change_marker));  // the lines that cannot be one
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
