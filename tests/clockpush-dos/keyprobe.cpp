// KEYPROBE: reads keys as clockpush reads its one key (INT 21h function
// 08h, no echo) and writes what each read answered, one line per read:
//   key AL
// in two hexadecimal digits. AL holds the marker F6h before every read, so a
// read that leaves AL alone shows up as f6. The tail's first digit is the
// number of reads (1 when there is none).
#include "dos_services.h"
#include "dos_codes.h"

namespace {

void write(const char* text, uint16_t n) {
    DosRequest in{};
    DosReply out;
    in.ah = dos_write;
    in.bx = standard_output;
    in.cx = n;
    in.ds = data_segment();
    in.dx = buffer_offset(text, n);
    dos_int21(in, out);
}

}  // namespace

int program_main(const char* tail, uint16_t length) {
    uint8_t reads = 1;
    for (uint16_t i = 0; i < length; ++i)
        if (tail[i] >= '0' && tail[i] <= '9') {
            reads = static_cast<uint8_t>(tail[i] - '0');
            break;
        }
    const char hex[] = "0123456789abcdef";
    for (uint8_t r = 0; r < reads; ++r) {
        DosRequest in{};
        DosReply out;
        in.ah = dos_read_key;
        in.al = 0xF6;
        dos_int21(in, out);
        char line[6] = {'k', 'e', 'y', ' ', 0, 0};
        line[4] = hex[low_byte(out.ax) >> 4];
        line[5] = hex[low_byte(out.ax) & 0xF];
        write(line, 6);
        write(line_end, line_end_length);
    }
    return 0;
}
