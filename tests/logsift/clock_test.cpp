// The date and time texts of the header.
#include <gtest/gtest.h>

#include "clocktext.h"
#include "harness.h"

namespace {

// The setup's time of day keeps its defaults here; the rows vary the date alone. They check the
// zero padding of one-digit months and days, as in 03-05-1996, and the four-digit year.
TEST(DateText, MonthDayYear) {
    struct Case {
        uint16_t year;
        uint8_t month, day;
        const char* text;
    } cases[] = {
        {1996, 3, 5, "03-05-1996"},
        {2000, 1, 1, "01-01-2000"},
        {1980, 1, 1, "01-01-1980"},
        {1999, 12, 31, "12-31-1999"},
        {2099, 12, 31, "12-31-2099"},
        {2007, 10, 9, "10-09-2007"},
    };
    for (const Case& c : cases) {
        machine::Setup setup;
        setup.year = c.year;
        setup.month = c.month;
        setup.day = c.day;
        machine::install(setup);
        // The lambda captures nothing, so its result leaves through a static, which each case
        // overwrites.
        static std::string got;
        harness::run([] { got = harness::str(date_text()); });
        EXPECT_EQ(got, c.text);
    }
}

// Hundredths from 50 up carry into the second, and on into minute and hour: 9:59:59.50 gives
// 10:00:00. The carry stops only at the day's last second, so 23:58:59.50 still becomes 23:59:00.
TEST(TimeText, RoundedToTheNearestSecond) {
    struct Case {
        uint8_t hour, minute, second, hundredths;
        const char* text;
    } cases[] = {
        {9, 5, 7, 49, "09:05:07"},
        {9, 5, 7, 50, "09:05:08"},
        {9, 5, 59, 50, "09:06:00"},
        {9, 59, 59, 50, "10:00:00"},
        {0, 0, 0, 0, "00:00:00"},
        {12, 34, 56, 99, "12:34:57"},
        {23, 59, 58, 50, "23:59:59"},
        {23, 59, 59, 49, "23:59:59"},
        {23, 59, 59, 50, "23:59:59"},  // never 24:00:00
        {23, 59, 59, 99, "23:59:59"},
        {23, 58, 59, 50, "23:59:00"},
    };
    for (const Case& c : cases) {
        machine::Setup setup;
        setup.hour = c.hour;
        setup.minute = c.minute;
        setup.second = c.second;
        setup.hundredths = c.hundredths;
        // Installed before the run: this resets the fake and freezes its clock.
        machine::install(setup);
        static std::string got;
        harness::run([] { got = harness::str(time_text()); });
        EXPECT_EQ(got, c.text);
    }
}

}  // namespace
