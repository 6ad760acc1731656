// The glyphs a terminal is shown for the bytes of a screen, held against the
// tests' own statement of code page 437.
#include <gtest/gtest.h>

#include <cstdio>

#include "cp437.h"
#include "glyphs.h"

namespace {

TEST(Glyphs, EveryByteShowsItsCodePage437Glyph) {
    for (int b = 0; b < 256; ++b) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%02Xh", b);
        EXPECT_EQ(cp437_utf8[b], support::cp437_utf8_glyph(static_cast<uint8_t>(b))) << byte;
    }
}

}  // namespace
