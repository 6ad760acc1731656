// Code page 437 as a DOS text screen shows it, written out as Unicode code
// points: the tests' own statement of the glyphs, so that what a terminal
// shows is held against something other than the program's table.
#pragma once
#include <cstdint>
#include <string>

namespace support {

// byte's glyph in UTF-8: 01h–1Fh and 7Fh as the screen's graphic glyphs
// (☺ … ▼, ⌂), 00h as a blank and FFh as a no-break space.
std::string cp437_utf8_glyph(uint8_t byte);

}  // namespace support
