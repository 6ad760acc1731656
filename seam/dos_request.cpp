#include "dos_request.h"

namespace {

DosReply issue(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t ds) {
    DosRequest in{};
    DosReply out;
    in.ah = function;
    in.al = al;
    in.bx = bx;
    in.cx = cx;
    in.dx = dx;
    in.ds = ds;
    dos_int21(in, out);
    return out;
}

}  // namespace

DosReply dos_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx) {
    return issue(function, al, bx, cx, dx, 0);
}

DosReply dos_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, const void* bytes, uint16_t size) {
    return issue(function, al, bx, cx, buffer_offset(bytes, size), data_segment());
}
