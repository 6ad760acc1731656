// The calendar of the simulated clocks. Days count from 1 January 1980, the
// first day DOS knows, and on either side of it: a server's clock set far
// from the PC's runs into the years before 1980 and after 2099 as a real
// one would, never round a count that wraps.
#pragma once

#include "netsim.h"

namespace netsim {

constexpr uint16_t first_year = 1980;
constexpr uint16_t last_year = 2099;  // the last that DOS's date takes, and the file's clocks

// The full year of a two-digit year yy within 50 years of year: from 50
// years before it up to 49 after.
uint16_t year_near(uint8_t yy, uint16_t year);

bool valid_date(uint16_t year, uint16_t month, uint16_t day);
uint8_t weekday_of(uint16_t year, uint8_t month, uint8_t day);  // 0 Sunday

// The clock c moved by seconds, into other days, months and years either
// way; the weekday follows, the hundredths stay.
void move_clock(PcClock& c, int32_t seconds);

// The seconds from one clock to another (hundredths aside), false when
// they do not fit the 32 bits of an offset.
bool seconds_between(const PcClock& from, const PcClock& to, int32_t& seconds);

}  // namespace netsim
