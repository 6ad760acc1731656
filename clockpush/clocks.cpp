#include "clocks.h"

#include "records.h"
#include "requests.h"

namespace {

// The server's two-digit year is the year within 50 years of the PC's, 50
// before to 49 after (in 2026, 99 is 1999). Counted from 50 years before the
// PC's, the PC's is always 50 and the server's 0 to 99; a year byte past 99
// counts by its last two digits.
constexpr uint16_t pc_year_in_span = 50;

uint16_t server_year_in_span() {
    // pc_line.year: the PC's year in two digits, as the date read left it.
    uint8_t ahead = static_cast<uint8_t>(server_clock.year % 100 + 150 - pc_line.year);  // 51 to 249
    return ahead % 100;
}

// Which way the PC's clock lies from the server's, on the years given: less
// than 0 when it is earlier, more when later, 0 when they agree to the
// second.
int32_t compare_clocks(uint16_t pc_year, uint16_t server_year) {
    int32_t order = int32_t{pc_year} - server_year;
    if (order == 0) order = local_clock.month - server_clock.month;
    if (order == 0) order = local_clock.day - server_clock.day;
    if (order == 0) order = local_clock.hour - server_clock.hour;
    if (order == 0) order = local_clock.minute - server_clock.minute;
    if (order == 0) order = local_clock.second - server_clock.second;
    return order;
}

void refresh_clocks() {
    read_local_date();
    read_local_time();
    get_server_clock(current_connection);
}

}  // namespace

uint16_t clock_would_go_back() {
    refresh_clocks();
    // Years on one scale, so that a PC in 2000 is not taken as earlier than
    // a server in 1999, nor a PC in 2085 as later than a server in 85. A set
    // to the same second moves nothing.
    return compare_clocks(pc_year_in_span, server_year_in_span()) < 0 ? 1 : 0;
}

uint16_t clocks_differ() {
    refresh_clocks();
    // The set carries the year in two digits (pc_line's), so that is all
    // that can differ.
    return compare_clocks(pc_line.year, server_clock.year) != 0 ? 1 : 0;
}

uint16_t set_server_clock() {
    read_local_time();
    read_local_date();
    if (!clocks_differ()) return 0;  // nothing to change, nothing refused
    return send_clock_set();
}
