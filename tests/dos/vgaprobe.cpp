// VGAPROBE: the screen of a graphics mode, for the tests of the screen route.
//   VGAPROBE 12   sets VGA mode 12h (640 x 480, 16 colours), with "bottom"
//                 the cursor on its last row
//   VGAPROBE lit  reads every pixel back (INT 10h function 0Dh) and writes,
//                 for each row of characters that has any, "row R N": N
//                 pixels not black
#include "dos_services.h"
#include "dos_codes.h"
#include "probe_out.h"

extern "C" uint8_t far_peek(uint16_t segment, uint16_t offset);  // start.S

namespace {

struct VideoRegs {
    uint16_t ax, bx, cx, dx;  // as start.S's bios_video takes them
};
extern "C" void bios_video(VideoRegs& regs);

}  // namespace

int program_main(const char* tail, uint16_t length) {
    if (contains(tail, length, "12")) {
        VideoRegs r{0x0012, 0, 0, 0};
        bios_video(r);
        if (contains(tail, length, "bottom")) {
            VideoRegs move{0x0200, 0, 0, static_cast<uint16_t>(far_peek(0x40, 0x84) << 8)};
            bios_video(move);
        }
        return 0;
    }
    uint16_t rows = static_cast<uint16_t>(far_peek(0x40, 0x84) + 1);  // BIOS data: rows - 1
    uint16_t height = far_peek(0x40, 0x85);                           // and the character's scan lines
    for (uint16_t row = 0; row < rows; ++row) {
        uint16_t lit = 0;
        for (uint16_t y = static_cast<uint16_t>(row * height); y < (row + 1) * height; ++y)
            for (uint16_t x = 0; x < 640; ++x) {
                VideoRegs r{0x0D00, 0, x, y};
                bios_video(r);
                if (low_byte(r.ax)) ++lit;
            }
        if (!lit) continue;
        write("row ");
        write_number(row);
        write(" ");
        write_number(lit);
        write("\r\n");
    }
    return 0;
}
