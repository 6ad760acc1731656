/*
 * Moves and compares clock readings by turning each date into a signed count of days from 1
 * January 1980 and each time into seconds of its day. day_number goes from date to count, and
 * weekday_of, move_clock and seconds_between build on it. move_clock also walks the moved count
 * back into year, month and day. The month must be 1 to 12 throughout, since month lengths come
 * from a table indexed by it.
 */
#include "calendar.h"

namespace netsim {
namespace {

constexpr uint8_t first_weekday = 2;  // 1 January 1980 was a Tuesday
constexpr int32_t seconds_per_day = 86400;

bool is_leap(uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int32_t days_in_year(uint16_t year) { return is_leap(year) ? 366 : 365; }

uint8_t days_in_month(uint16_t year, uint8_t month) {
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// At most one of the two year loops runs. 31 December 1979 gives -365 + 334 + 31 - 1 = -1.
int32_t day_number(uint16_t year, uint8_t month, uint8_t day) {
    int32_t days = 0;
    for (uint16_t y = first_year; y < year; ++y) days += days_in_year(y);
    for (uint16_t y = year; y < first_year; ++y) days -= days_in_year(y);
    for (uint8_t m = 1; m < month; ++m) days += days_in_month(year, m);
    return days + day - 1;
}

// The remainder that stays in 0 to divisor-1 for days before the first too.
int32_t floor_remainder(int32_t value, int32_t divisor) {
    int32_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

int32_t second_of_day(const PcClock& c) {
    return static_cast<int32_t>(c.hour) * 3600 + static_cast<int32_t>(c.minute) * 60 + c.second;
}

}  // namespace

uint16_t year_near(uint8_t yy, uint16_t year) {
    int32_t earliest = static_cast<int32_t>(year) - 50;
    // With yy 95 and year 2024, earliest is 1974 and 95 - 1974 = -1879 leaves 21, so the result is
    // 1995.
    return static_cast<uint16_t>(earliest + floor_remainder(yy - earliest, 100));
}

bool valid_date(uint16_t year, uint16_t month, uint16_t day) {
    // The month test comes first, so that days_in_month is not asked for a month outside its
    // table.
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, static_cast<uint8_t>(month));
}

uint8_t weekday_of(uint16_t year, uint8_t month, uint8_t day) {
    return static_cast<uint8_t>(floor_remainder(day_number(year, month, day) + first_weekday, 7));
}

void move_clock(PcClock& c, int32_t seconds) {
    // Whole days and the rest apart, so that no sum leaves 32 bits.
    int32_t second = second_of_day(c) + seconds % seconds_per_day;
    int32_t days = day_number(c.year, c.month, c.day) + seconds / seconds_per_day;
    // second lies between -86399 and 172798 here, so one day either way is enough.
    if (second < 0) --days;
    if (second >= seconds_per_day) ++days;
    second = floor_remainder(second, seconds_per_day);
    // Taken before the loops below use days up.
    c.weekday = static_cast<uint8_t>(floor_remainder(days + first_weekday, 7));
    c.year = first_year;
    while (days < 0) days += days_in_year(--c.year);
    while (days >= days_in_year(c.year)) days -= days_in_year(c.year++);
    c.month = 1;
    while (days >= days_in_month(c.year, c.month)) days -= days_in_month(c.year, c.month++);
    c.day = static_cast<uint8_t>(days + 1);
    c.hour = static_cast<uint8_t>(second / 3600);
    c.minute = static_cast<uint8_t>(second / 60 % 60);
    c.second = static_cast<uint8_t>(second % 60);
}

bool seconds_between(const PcClock& from, const PcClock& to, int32_t& seconds) {
    // 64 bits, because 24856 days in seconds already pass 2147483647.
    int64_t difference =
        static_cast<int64_t>(day_number(to.year, to.month, to.day) - day_number(from.year, from.month, from.day)) *
            seconds_per_day +
        (second_of_day(to) - second_of_day(from));
    if (difference < -2147483647 - 1 || difference > 2147483647) return false;
    seconds = static_cast<int32_t>(difference);
    return true;
}

}  // namespace netsim
