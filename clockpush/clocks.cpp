#include "clocks.h"

#include "records.h"
#include "requests.h"

namespace {

// The backward check reads the server's two-digit year as the full year
// within 50 years of the PC's, from 50 before up to 49 after: a PC in 2026
// takes 99 for 1999, one in 2085 takes 85 for 2085, one in 1995 takes 05 for
// 2005. Both years enter the key counted from 50 years before the PC's, so
// the PC's is always 50 and the server's 0 to 99. A year byte past 99, which
// no server sends, counts by its last two digits.
constexpr uint16_t pc_year_in_span = 50;

uint16_t server_year_in_span() {
    // pc_line.year: the PC's year in two digits, as the date read left it.
    uint8_t ahead = static_cast<uint8_t>(server_clock.year % 100 + 150 - pc_line.year);  // 51 to 249
    return ahead % 100;
}

// A clock as six fields, most significant first.
struct ClockKey {
    uint16_t field[6];
};

ClockKey pc_key(uint16_t year) {
    return {{year, local_clock.month, local_clock.day, local_clock.hour, local_clock.minute,
             local_clock.second}};
}

ClockKey server_key(uint16_t year) {
    return {{year, server_clock.month, server_clock.day, server_clock.hour, server_clock.minute,
             server_clock.second}};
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
    // a server in 1999, nor a PC in 2085 as later than a server in 85.
    ClockKey pc = pc_key(pc_year_in_span);
    ClockKey server = server_key(server_year_in_span());
    for (int i = 0; i < 6; ++i)
        if (pc.field[i] != server.field[i]) return pc.field[i] < server.field[i] ? 1 : 0;
    return 0;  // a set to the same second moves nothing
}

uint16_t clocks_differ() {
    refresh_clocks();
    // The set carries the year in two digits (pc_line's), so that is all
    // that can differ.
    ClockKey pc = pc_key(pc_line.year);
    ClockKey server = server_key(server_clock.year);
    for (int i = 0; i < 6; ++i)
        if (pc.field[i] != server.field[i]) return 1;
    return 0;
}

uint16_t set_server_clock() {
    read_local_time();
    read_local_date();
    if (!clocks_differ()) return 0;  // nothing to change, nothing refused
    return send_clock_set();
}
