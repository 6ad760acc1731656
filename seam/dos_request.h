// A register image for INT 21h built in one call: the function in AH, the
// registers given, every other register 0. Every program is built with it.
#pragma once
#include <stdint.h>

#include "dos_codes.h"
#include "dos_services.h"

DosReply dos_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx);

// The same for a request that names size bytes of the program's data at
// DS:DX (a name with its closing 00h, a block to read or to write).
DosReply dos_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, const void* bytes, uint16_t size);
