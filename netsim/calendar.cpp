#include "calendar.h"

namespace netsim {
namespace {

// Days and seconds count from the first day; a 32-bit count of seconds
// reaches into 2116, past every year the file allows.
constexpr uint8_t first_weekday = 2;  // 1 January 1980 was a Tuesday
constexpr uint32_t seconds_per_day = 86400;

bool is_leap(uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint8_t days_in_month(uint16_t year, uint8_t month) {
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

uint32_t day_number(uint16_t year, uint8_t month, uint8_t day) {
    uint32_t days = 0;
    for (uint16_t y = first_year; y < year; ++y) days += is_leap(y) ? 366 : 365;
    for (uint8_t m = 1; m < month; ++m) days += days_in_month(year, m);
    return days + day - 1;
}

}  // namespace

bool valid_date(uint16_t year, uint16_t month, uint16_t day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, static_cast<uint8_t>(month));
}

uint8_t weekday_of(uint16_t year, uint8_t month, uint8_t day) {
    return static_cast<uint8_t>((day_number(year, month, day) + first_weekday) % 7);
}

uint32_t seconds_of(const PcClock& c) {
    return day_number(c.year, c.month, c.day) * seconds_per_day +
           static_cast<uint32_t>(c.hour) * 3600 + static_cast<uint32_t>(c.minute) * 60 + c.second;
}

PcClock clock_at(uint32_t seconds) {
    PcClock c{};
    uint32_t days = seconds / seconds_per_day;
    uint32_t rest = seconds % seconds_per_day;
    c.weekday = static_cast<uint8_t>((days + first_weekday) % 7);
    c.year = first_year;
    for (;;) {
        uint16_t length = is_leap(c.year) ? 366 : 365;
        if (days < length) break;
        days -= length;
        ++c.year;
    }
    c.month = 1;
    while (days >= days_in_month(c.year, c.month)) days -= days_in_month(c.year, c.month++);
    c.day = static_cast<uint8_t>(days + 1);
    c.hour = static_cast<uint8_t>(rest / 3600);
    c.minute = static_cast<uint8_t>(rest / 60 % 60);
    c.second = static_cast<uint8_t>(rest % 60);
    return c;
}

}  // namespace netsim
