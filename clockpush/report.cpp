/*
 * Prints the report as headers, the PC's line and one server's line. The line printers first have
 * the request functions refresh the shared records, then copy the fields into a value list for
 * print_formatted. A server's name, version, connection counts and status are not fetched here, so
 * they must be in its row beforehand.
 */
#include "report.h"

#include "print.h"
#include "records.h"
#include "requests.h"

const char status_successful[] = "Time Change Successful";
const char status_warning[] = "Warning";
const char status_refused[] = "No Operator Privelege - Time Change Unsuccessful";

namespace {

FormatValue text(const char* t) { return FormatValue{t, 0}; }
// The unused text is empty rather than null, so a number that meets a %s by mistake prints as
// nothing.
FormatValue number(uint16_t n) { return FormatValue{"", n}; }

}  // namespace

void set_status(const char* status) {
    // Shows up only when the line is later printed for a connection that maps to this same row.
    copy_text(server_row(current_connection).status_text, status, status_text_size);
}

void print_headers() {
    if (invisible_mode) return;
    print_text("                                                                     Max   Curr\n");
    print_text("Server                  Level Date                          Time     Conns Conns\n");
}

void print_pc_line() {
    copy_text(pc_line.name, "Your PC", server_name_size);
    // These reads stand before the invisible_mode test because they also fill pc_line and
    // local_clock, which other code uses even when nothing is printed.
    read_dos_version();
    read_local_date();
    read_local_time();
    if (invisible_mode) return;
    const FormatValue values[] = {
        text(pc_line.name),         number(pc_line.version), number(pc_line.subversion),
        text(pc_line.weekday_name), number(pc_line.day),     text(pc_line.month_name),
        number(pc_line.year),       number(pc_line.hour),    number(pc_line.minute),
        number(pc_line.second),
    };
    // Values are matched to conversions by position alone, so the list and the format must change
    // together: ten of each here.
    print_formatted("%-23s %-1d.%02d  %-10s  %-2d %-10s '%02d %02d:%02d:%02d \n", values,
                    sizeof values / sizeof values[0]);
}

void print_server_line(uint16_t connection) {
    // Must come before the values are gathered, as it refills the row's date and time fields.
    get_server_clock(connection);
    if (invisible_mode) return;
    const ServerStatus& row = server_row(connection);
    const FormatValue values[] = {
        text(row.name),           number(row.version),         number(row.subversion),
        text(row.weekday_name),   number(row.day),             text(row.month_name),
        number(row.year),         number(row.hour),            number(row.minute),
        number(row.second),       number(row.max_connections), number(row.connections_in_use),
        text(row.status_text),
    };
    // The subversion is left-aligned ("%-02d"): 2 shows as "2 ", unlike the
    // PC line's zero-padded minor version.
    print_formatted(
        "%-23s %-1d.%-02d  %-10s  %-2d %-10s '%02d %02d:%02d:%02d %-4d  %-3d  \n %-80s\n", values,
        sizeof values / sizeof values[0]);
}

void print_report(uint16_t connection) {
    print_headers();
    print_pc_line();
    print_server_line(connection);
}
