#include "clocks.h"

#include "records.h"
#include "requests.h"

namespace {

// The server's year as a full year: two-digit years from 80 up are of the
// 1900s, the others of the 2000s.
uint16_t server_full_year(uint8_t year) {
    return static_cast<uint16_t>(year >= 80 ? 1900 + year : 2000 + year);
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
    // Full years on both sides, so that a PC in 2000 is not taken as
    // earlier than a server in 1999.
    ClockKey pc = pc_key(local_clock.year);
    ClockKey server = server_key(server_full_year(server_clock.year));
    for (int i = 0; i < 6; ++i)
        if (pc.field[i] != server.field[i]) return pc.field[i] < server.field[i] ? 1 : 0;
    return 0;  // a set to the same second moves nothing
}

uint16_t clocks_differ() {
    refresh_clocks();
    // The set carries the year in two digits, so that is all that can differ.
    ClockKey pc = pc_key(local_clock.year % 100);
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
