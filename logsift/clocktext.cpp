/*
 * Asks DOS for the date or the time and writes it as fixed-width digits into a static buffer, one
 * for each. The Text returned points into that buffer, with no NUL behind it, so the next call of
 * the same function overwrites an earlier result.
 */
#include "clocktext.h"

#include "dos_request.h"

namespace {

// Only the last two digits are kept, so two bytes always suffice: 123 gives "23".
void put_two_digits(uint8_t* at, uint8_t value) {
    at[0] = static_cast<uint8_t>('0' + value / 10 % 10);
    at[1] = static_cast<uint8_t>('0' + value % 10);
}

uint8_t date_bytes[10];
uint8_t time_bytes[8];

}  // namespace

Text date_text() {
    DosReply r = dos_request(dos_get_date, 0, 0, 0, 0);
    uint16_t year = r.cx;
    put_two_digits(date_bytes, high_byte(r.dx));
    date_bytes[2] = '-';
    put_two_digits(date_bytes + 3, low_byte(r.dx));
    date_bytes[5] = '-';
    put_two_digits(date_bytes + 6, year < 2000 ? 19 : 20);
    put_two_digits(date_bytes + 8, static_cast<uint8_t>(year % 100));
    return Text{date_bytes, sizeof date_bytes};
}

Text time_text() {
    DosReply r = dos_request(dos_get_time, 0, 0, 0, 0);
    uint8_t hour = high_byte(r.cx), minute = low_byte(r.cx);
    uint8_t second = high_byte(r.dx), hundredths = low_byte(r.dx);
    bool last_second_of_day = hour == 23 && minute == 59 && second == 59;
    // The carry runs upward: 09:59:59.50 becomes 10:00:00. Without the exception, 23:59:59.50
    // would show hour 24.
    if (hundredths >= 50 && !last_second_of_day) {
        if (++second == 60) {
            second = 0;
            if (++minute == 60) {
                minute = 0;
                ++hour;
            }
        }
    }
    put_two_digits(time_bytes, hour);
    time_bytes[2] = ':';
    put_two_digits(time_bytes + 3, minute);
    time_bytes[5] = ':';
    put_two_digits(time_bytes + 6, second);
    return Text{time_bytes, sizeof time_bytes};
}
