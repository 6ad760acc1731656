/*
 * Builds register images for INT 21h and issues them. Most requests share one image: fresh_image
 * clears it and sets AH and AL, the caller fills in further registers through the returned
 * reference, and issue_image passes it to dos_int21. A repeated request carries an image of its
 * own, so requests made in between leave it alone.
 */
#include "dos_request.h"

namespace {

// Kept in the data segment rather than on the stack, where the DOS build
// reaches it in shorter instructions; each request clears it first.
DosRequest image;

// The reference is to the shared image itself, so a request must be filled and issued before the
// next one is begun.
DosRequest& fresh_image(uint8_t function, uint8_t al) {
    image = DosRequest{};
    image.ah = function;
    image.al = al;
    return image;
}

DosReply issue_image() {
    DosReply out;
    dos_int21(image, out);
    return out;
}

}  // namespace

DosReply dos_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx) {
    DosRequest& in = fresh_image(function, al);
    in.bx = bx;
    in.cx = cx;
    in.dx = dx;
    return issue_image();
}

DosReply dos_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, const void* bytes, uint16_t size) {
    DosRequest& in = fresh_image(function, al);
    in.bx = bx;
    in.cx = cx;
    in.dx = buffer_offset(bytes, size);
    in.ds = data_segment();
    return issue_image();
}

RepeatedRequest dos_repeated_request(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx) {
    RepeatedRequest request{DosRequest{}};
    request.image.ah = function;
    request.image.al = al;
    request.image.bx = bx;
    request.image.cx = cx;
    request.image.ds = data_segment();
    return request;
}

// size goes only to buffer_offset; a byte count for DOS is the CX given to dos_repeated_request,
// so the buffer must be large enough for that.
DosReply dos_request_again(RepeatedRequest& request, const void* bytes, uint16_t size) {
    request.image.dx = buffer_offset(bytes, size);
    DosReply out;
    dos_int21(request.image, out);
    return out;
}

DosReply dos_packet_request(uint8_t function, uint8_t al, const void* request, uint16_t request_size, void* reply,
                            uint16_t reply_size) {
    DosRequest& in = fresh_image(function, al);
    in.si = buffer_offset(request, request_size);
    in.di = buffer_offset(reply, reply_size);
    in.ds = in.es = data_segment();
    return issue_image();
}

DosReply dos_memory_request(uint8_t function, uint16_t segment, uint16_t paragraphs) {
    DosRequest& in = fresh_image(function, 0);
    in.bx = paragraphs;
    in.es = segment;
    return issue_image();
}

void set_interrupt_vector(uint8_t interrupt, FarPointer handler) {
    DosRequest& in = fresh_image(dos_set_vector, interrupt);
    in.dx = handler.offset;
    // The handler's own segment, where the buffer requests use data_segment().
    in.ds = handler.segment;
    issue_image();
}
