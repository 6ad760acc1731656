/*
 * Holds the key names, built from the same list as the enum so that a key's number is its index,
 * and the byte-order mark and decimal helpers.
 */
#include "file_text.h"

namespace netsim {

#define NETSIM_KEY_NAME(name) #name,
const char* const key_names[netsim_key_count] = {NETSIM_KEYS(NETSIM_KEY_NAME)};
#undef NETSIM_KEY_NAME

uint32_t first_line_start(const char* text, uint32_t text_length) {
    const char mark[] = "\xEF\xBB\xBF";
    return text_length >= 3 && same(text, 3, mark) ? 3 : 0;
}

uint8_t decimal(uint32_t value, uint8_t least_digits, char* out) {
    uint8_t n = 0;
    // Leading zeros only raise the count: 7 with least_digits 2 counts two places and fills them
    // from the right as "07".
    for (uint32_t rest = value; rest || n < least_digits; rest /= 10) ++n;
    if (n == 0) n = 1;  // 0 itself
    for (uint8_t i = n; i > 0; value /= 10) out[--i] = static_cast<char>('0' + value % 10);
    return n;
}

}  // namespace netsim
