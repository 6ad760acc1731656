// How a DOS text screen shows each byte: code page 437, as UTF-8.
#pragma once

extern const char* const cp437_utf8[256];
