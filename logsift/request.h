// The one helper through which logsift sends its INT 21h requests.
#pragma once
#include <stdint.h>

#include "dos.h"
#include "dos_codes.h"

// INT 21h with function in AH and the registers given; every other
// register of the image is 0.
DosReply dos_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx);

// The same for a request that names size bytes of the program's data at
// DS:DX (a name with its closing 00h, a block to read or to write).
DosReply dos_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, const void* bytes, uint16_t size);
