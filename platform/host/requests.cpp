// The seam's services that the hosted builds (Linux and the fake) make of
// dos_int21 itself, a request at a time, so that each request is seen as
// DOS would see it.
#include "dos_codes.h"
#include "dos_services.h"

uint16_t dos_write_each(uint16_t handle, const uint8_t* bytes, uint16_t count, DosReply& out) {
    out = DosReply{};
    out.ax = 1;
    for (uint16_t i = 0; i < count; ++i) {
        DosRequest in{};
        in.ah = dos_write;
        in.bx = handle;
        in.cx = 1;
        in.dx = buffer_offset(bytes + i, 1);
        in.ds = data_segment();
        dos_int21(in, out);
        if (out.carry || out.ax == 0) return i;
    }
    return count;
}
