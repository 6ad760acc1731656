// Placeholder until the simulator lands: DOS 5.00, the host's clock, no shell.
#include "workstation.h"

#include <ctime>
#include <sys/time.h>

void workstation_start() {}

// The clock is read for any function, needed or not. Functions without a case return false with
// out untouched.
bool workstation_int21(const DosRequest& in, DosReply& out) {
    timeval tv;
    gettimeofday(&tv, nullptr);
    std::tm t;
    localtime_r(&tv.tv_sec, &t);
    switch (in.ah) {
    case 0x2A:
        out.cx = static_cast<uint16_t>(t.tm_year + 1900);
        out.dx = make_word(static_cast<uint8_t>(t.tm_mon + 1), static_cast<uint8_t>(t.tm_mday));
        out.ax = make_word(in.ah, static_cast<uint8_t>(t.tm_wday));
        return true;
    case 0x2C:
        out.cx = make_word(static_cast<uint8_t>(t.tm_hour), static_cast<uint8_t>(t.tm_min));
        // The microseconds become hundredths by dropping the rest: 987654 gives 98.
        out.dx = make_word(static_cast<uint8_t>(t.tm_sec), static_cast<uint8_t>(tv.tv_usec / 10000));
        return true;
    case 0x30:
        // The major number goes in the low byte, AL, and the minor in AH, giving 0005h.
        out.ax = make_word(0, 5);
        return true;
    case 0xE3: case 0xE7: case 0xF0:
        // AL becomes 0 and AH stays.
        out.ax = make_word(high_byte(out.ax), 0);
        return true;
    }
    return false;
}
