// PROBE: exercises the DOS side of the platform for its tests. It writes
// what it sees to standard output, one "name value" per line:
//   tail   the command tail between brackets
//   date   year month day weekday (INT 21h 2Ah)
//   screen rows cols
// then, with the word "scroll" in the tail, fills the screen's rows with
// their numbers and scrolls rows 0 to rows-2 up by one, and with "vectors"
// takes over and gives back the run's interrupt vectors, reporting whether
// INT 24h points where it did before. With "mark" it fills the bottom row
// with '#' and leaves the cursor at the top left corner, with "markend" on
// the bottom row's first column. With "critical" it raises INT 24h as DOS
// does for a drive that is not ready on a character device, under the run's
// own handler, and reports what the handler answered and noted. It ends
// with the exit code 7.
#include "dos_codes.h"
#include "dos_request.h"
#include "dos_services.h"
#include "probe_out.h"

namespace {

uint32_t vector_24() {
    FarPointer v = interrupt_vector(critical_error_interrupt);
    return (static_cast<uint32_t>(v.segment) << 16) | v.offset;
}

}  // namespace

int program_main(const char* tail, uint16_t length) {
    char copy[130];
    for (uint16_t i = 0; i < length; ++i) copy[i] = tail[i];
    copy[length] = 0;
    write("tail [");
    write(copy);
    write("]\r\n");

    DosReply out = dos_request(dos_get_date, 0, 0, 0, 0);
    write("date ");
    write_number(out.cx);
    write(" ");
    write_number(high_byte(out.dx));
    write(" ");
    write_number(low_byte(out.dx));
    write(" ");
    write_number(low_byte(out.ax));
    write("\r\n");

    uint16_t rows, cols;
    screen_size(rows, cols);
    write("screen ");
    write_number(rows);
    write(" ");
    write_number(cols);
    write("\r\n");

    if (contains(tail, length, "scroll")) {
        for (uint16_t r = 0; r < rows; ++r) {
            screen_move(r, 0);
            screen_put(static_cast<uint8_t>('A' + r));
        }
        screen_scroll(0, static_cast<uint16_t>(rows - 2), 1);
        screen_move(3, 5);
    }
    if (contains(tail, length, "mark")) {
        for (uint16_t c = 0; c < cols; ++c) {
            screen_move(static_cast<uint16_t>(rows - 1), c);
            screen_put('#');
        }
        bool at_end = contains(tail, length, "markend");
        screen_move(at_end ? static_cast<uint16_t>(rows - 1) : 0, 0);
    }
    if (contains(tail, length, "critical")) {
        take_over_vectors();
        uint16_t ax = make_word(critical_not_on_disk, 0x00);
        uint16_t di = critical_not_ready;
        asm volatile("int %[vector]" : "+a"(ax) : "D"(di), [vector] "i"(critical_error_interrupt) : "cc", "memory");
        uint16_t kind = take_critical_error();
        give_back_vectors();
        write("critical answer ");
        write_number(low_byte(ax));
        write(" kind ");
        write_number(kind);
        write(" then ");
        write_number(take_critical_error());
        write("\r\n");
    }
    if (contains(tail, length, "vectors")) {
        uint32_t before = vector_24();
        take_over_vectors();
        uint32_t during = vector_24();
        give_back_vectors();
        uint32_t after = vector_24();
        write(during != before && after == before ? "vectors ok\r\n" : "vectors wrong\r\n");
    }
    return 7;
}
