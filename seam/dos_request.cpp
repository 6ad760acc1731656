#include "dos_request.h"

namespace {

DosReply issue(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t ds, uint16_t es = 0) {
    DosRequest in{};
    DosReply out;
    in.ah = function;
    in.al = al;
    in.bx = bx;
    in.cx = cx;
    in.dx = dx;
    in.ds = ds;
    in.es = es;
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

DosReply dos_memory_request(uint8_t function, uint16_t segment, uint16_t paragraphs) {
    return issue(function, 0, paragraphs, 0, 0, 0, segment);
}

void set_interrupt_vector(uint8_t interrupt, FarPointer handler) {
    issue(dos_set_vector, interrupt, 0, 0, handler.offset, handler.segment);
}
