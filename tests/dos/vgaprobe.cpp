// VGAPROBE: the screen of a graphics mode, for the tests of the screen route.
//   VGAPROBE 12   sets VGA mode 12h (640 x 480, 16 colours), with "bottom"
//                 the cursor on its last row
//   VGAPROBE lit  reads every pixel back (INT 10h function 0Dh) and writes,
//                 for each row of characters that has any, "row R N": N
//                 pixels not black
#include "bios.h"
#include "dos_codes.h"
#include "dos_services.h"
#include "probe_out.h"

namespace {

constexpr uint8_t vga_640_by_480 = 0x12;  // 16 colours

}  // namespace

int program_main(const char* tail, uint16_t length) {
    if (contains(tail, length, "12")) {
        VideoRegs r{make_word(video_set_mode, vga_640_by_480), 0, 0, 0};
        bios_video(r);
        if (contains(tail, length, "bottom")) {
            VideoRegs move{make_word(video_set_cursor, 0), 0, 0,
                           make_word(far_peek(bios_data_segment, bios_last_row), 0)};
            bios_video(move);
        }
        return 0;
    }
    uint16_t rows = static_cast<uint16_t>(far_peek(bios_data_segment, bios_last_row) + 1);
    uint16_t height = far_peek(bios_data_segment, bios_glyph_height);
    for (uint16_t row = 0; row < rows; ++row) {
        uint16_t lit = 0;
        for (uint16_t y = static_cast<uint16_t>(row * height); y < (row + 1) * height; ++y)
            for (uint16_t x = 0; x < 640; ++x) {
                VideoRegs r{make_word(video_read_pixel, 0), 0, x, y};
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
