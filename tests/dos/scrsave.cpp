// SCRSAVE FILE: writes the text screen to FILE, one line per row (CR LF),
// then a last line "cursor ROW COL", so that a test can read back what a
// program drew.
#include "bios.h"
#include "dos_codes.h"
#include "dos_request.h"
#include "dos_services.h"
#include "probe_out.h"

namespace {

uint8_t line[140];

constexpr uint8_t monochrome_mode = 7;  // its screen at B000h; colour text at B800h

}  // namespace

int program_main(const char* tail, uint16_t length) {
    char name[80];
    uint16_t n = 0;
    for (uint16_t i = 0; i < length && n < sizeof name - 1; ++i)
        if (tail[i] != ' ' && tail[i] != '\t') name[n++] = tail[i];
    name[n] = 0;

    uint16_t rows, cols, row, col;
    screen_size(rows, cols);
    screen_cursor(row, col);

    DosReply created = dos_request(dos_create, 0, 0, 0, name, static_cast<uint16_t>(n + 1));
    if (created.carry) return 1;
    uint16_t handle = created.ax;

    uint16_t screen_segment = far_peek(bios_data_segment, bios_video_mode) == monochrome_mode ? 0xB000 : 0xB800;
    for (uint16_t r = 0; r < rows; ++r) {
        for (uint16_t c = 0; c < cols; ++c)
            line[c] = far_peek(screen_segment, static_cast<uint16_t>((r * cols + c) * 2));
        line[cols] = '\r';
        line[cols + 1] = '\n';
        dos_write_bytes(handle, line, static_cast<uint16_t>(cols + 2));
    }
    write("cursor ", handle);
    write_number(row, handle);
    write(" ", handle);
    write_number(col, handle);
    write("\r\n", handle);

    dos_request(dos_close, 0, handle, 0, 0);
    return 0;
}
