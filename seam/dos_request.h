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

// The same for a request that hands over a packet of request_size bytes at
// DS:SI and a buffer of reply_size bytes at ES:DI for the answer (the
// NetWare shell's E3h requests).
DosReply dos_packet_request(uint8_t function, uint8_t al, const void* request, uint16_t request_size, void* reply,
                            uint16_t reply_size);
