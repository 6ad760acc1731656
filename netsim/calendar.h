// The calendar of the simulated clocks: dates from 1 January 1980, the
// first day DOS knows.
#pragma once

#include "netsim.h"

namespace netsim {

constexpr uint16_t first_year = 1980;

bool valid_date(uint16_t year, uint16_t month, uint16_t day);
uint8_t weekday_of(uint16_t year, uint8_t month, uint8_t day);  // 0 Sunday

// A moment as seconds since the first day, and back; the weekday is set
// too, the hundredths are 0.
uint32_t seconds_of(const PcClock& c);
PcClock clock_at(uint32_t seconds);

}  // namespace netsim
