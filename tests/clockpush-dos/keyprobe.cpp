// KEYPROBE: reads keys as clockpush reads its one key (INT 21h function
// 08h, no echo) and writes what each read answered, one line per read:
//   key AL
// in two hexadecimal digits. AL holds the marker F6h before every read, so a
// read that leaves AL alone shows up as f6. The tail's first digit is the
// number of reads (1 when there is none).
#include "dos_codes.h"
#include "dos_request.h"
#include "dos_services.h"
#include "probe_out.h"

int program_main(const char* tail, uint16_t length) {
    uint8_t reads = 1;
    for (uint16_t i = 0; i < length; ++i)
        if (tail[i] >= '0' && tail[i] <= '9') {
            reads = static_cast<uint8_t>(tail[i] - '0');
            break;
        }
    const char hex[] = "0123456789abcdef";
    for (uint8_t r = 0; r < reads; ++r) {
        uint8_t key = low_byte(dos_request(dos_read_key, 0xF6, 0, 0, 0).ax);
        const char line[] = {'k', 'e', 'y', ' ', hex[key >> 4], hex[key & 0xF], 0};
        write(line);
        dos_write_bytes(standard_output, line_end, line_end_length);
    }
    return 0;
}
