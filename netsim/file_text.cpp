#include "file_text.h"

namespace netsim {

// In NetsimKey's order.
const char* const key_names[netsim_key_count] = {
    "dos_version",
    "pc_clock",
    "shell",
    "connection_id",
    "access_result",
    "object_id",
    "access_level",
    "server_info_result",
    "server_name",
    "version",
    "subversion",
    "max_connections",
    "connections_in_use",
    "console_operator",
    "set_result",
    "server_clock",
    "server_offset",
    "server_clock_bytes",
    "sets",
    "last_set",
    "requests",
};

uint32_t first_line_start(const char* text, uint32_t text_length) {
    const char mark[] = "\xEF\xBB\xBF";
    return text_length >= 3 && same(text, 3, mark) ? 3 : 0;
}

uint8_t decimal(uint32_t value, uint8_t least_digits, char* out) {
    uint8_t n = 0;
    for (uint32_t rest = value; rest || n < least_digits; rest /= 10) ++n;
    if (n == 0) n = 1;  // 0 itself
    for (uint8_t i = n; i > 0; value /= 10) out[--i] = static_cast<char>('0' + value % 10);
    return n;
}

}  // namespace netsim
