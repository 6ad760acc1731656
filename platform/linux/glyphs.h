// What a terminal is shown of the bytes a program writes: each byte that is
// no console control that may act there as its code page 437 glyph, in
// UTF-8 where the locale's character set is UTF-8 and as "?" elsewhere (an
// 8-bit terminal takes bytes 80h-9Fh, which UTF-8 glyphs hold, for
// controls). So no ESC and no C1 byte of a program ever reaches a terminal.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

extern const char* const cp437_utf8[256];  // the glyphs as UTF-8

// Whether the locale's character set (LC_CTYPE) is UTF-8, asked afresh.
bool locale_is_utf8();

// The glyph of a screen cell in the terminal's character set.
const char* glyph(uint8_t byte);

// bytes as a terminal may take them: the bell, tab, line feed and carriage
// return act, printable ASCII stands as it is, every other byte is its glyph.
void append_for_terminal(std::string& out, const uint8_t* bytes, size_t count);
