/*
 * Cuts and compares counted texts without copying: a prefix points at its source's own bytes.
 */
#include "text.h"

Text prefix(Text text, uint16_t length) {
    if (text.length > length) text.length = length;
    return text;
}

bool texts_equal(Text a, Text b) {
    if (a.length != b.length) return false;
    for (uint16_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}
