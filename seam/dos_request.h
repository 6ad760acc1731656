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

// A request asked again and again with only its buffer at DS:DX moving
// (a file read block after block): its image is filled once, as
// dos_request fills it, and each request sets only DX.
struct RepeatedRequest {
    DosRequest image;
};
RepeatedRequest dos_repeated_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx);
DosReply dos_request_again(RepeatedRequest& request, const void* bytes, uint16_t size);

// The same for a request that hands over a packet of request_size bytes at
// DS:SI and a buffer of reply_size bytes at ES:DI for the answer (the
// NetWare shell's E3h requests).
DosReply dos_packet_request(uint8_t function, uint8_t al, const void* request, uint16_t request_size, void* reply,
                            uint16_t reply_size);

// count bytes of the program's data to a handle (function 40h); AX of the
// reply tells how many went.
inline DosReply dos_write_bytes(uint16_t handle, const void* bytes, uint16_t count) {
    return dos_request(dos_write, 0, handle, count, bytes, count);
}

// A memory block request (functions 48h, 49h, 4Ah): ES the block's segment,
// BX paragraphs.
DosReply dos_memory_request(uint8_t function, uint16_t segment, uint16_t paragraphs);

// An interrupt vector as DOS keeps it: the handler at segment:offset.
struct FarPointer {
    uint16_t offset, segment;
};
inline FarPointer interrupt_vector(uint8_t interrupt) {  // function 35h
    DosReply out = dos_request(dos_get_vector, interrupt, 0, 0, 0);
    return {out.bx, out.es};
}
void set_interrupt_vector(uint8_t interrupt, FarPointer handler);  // function 25h
