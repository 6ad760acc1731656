// SCRSAVE FILE: writes the text screen to FILE, one line per row (CR LF),
// then a last line "cursor ROW COL", so that a test can read back what a
// program drew.
#include "dos_services.h"
#include "dos_codes.h"

extern "C" uint8_t far_peek(uint16_t segment, uint16_t offset);

namespace {

uint16_t handle;
uint8_t line[140];

void write(const uint8_t* bytes, uint16_t count) {
    DosRequest in{};
    DosReply out;
    in.ah = dos_write;
    in.bx = handle;
    in.cx = count;
    in.ds = data_segment();
    in.dx = buffer_offset(bytes, count);
    dos_int21(in, out);
}

uint16_t put_number(uint8_t* at, uint16_t n) {
    uint8_t digits[5];
    uint16_t count = 0;
    do digits[count++] = static_cast<uint8_t>('0' + n % 10);
    while ((n /= 10) != 0);
    for (uint16_t i = 0; i < count; ++i) at[i] = digits[count - 1 - i];
    return count;
}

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

    DosRequest in{};
    DosReply out;
    in.ah = dos_create;
    in.ds = data_segment();
    in.dx = buffer_offset(name, n + 1);
    dos_int21(in, out);
    if (out.carry) return 1;
    handle = out.ax;

    // Colour text modes keep the screen at B800h, monochrome at B000h.
    uint16_t screen_segment = far_peek(0x40, 0x49) == 7 ? 0xB000 : 0xB800;
    for (uint16_t r = 0; r < rows; ++r) {
        for (uint16_t c = 0; c < cols; ++c)
            line[c] = far_peek(screen_segment, static_cast<uint16_t>((r * cols + c) * 2));
        line[cols] = '\r';
        line[cols + 1] = '\n';
        write(line, static_cast<uint16_t>(cols + 2));
    }
    uint16_t k = 0;
    const char word[] = "cursor ";
    for (const char* p = word; *p; ++p) line[k++] = static_cast<uint8_t>(*p);
    k += put_number(line + k, row);
    line[k++] = ' ';
    k += put_number(line + k, col);
    line[k++] = '\r';
    line[k++] = '\n';
    write(line, k);

    in = DosRequest{};
    in.ah = dos_close;
    in.bx = handle;
    dos_int21(in, out);
    return 0;
}
