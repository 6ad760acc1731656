// NSPROBE: asks INT 21h what a program would ask the workstation and writes
// the answers to standard output, one "name values" line each:
//   date     year month day weekday       (2Ah)
//   time     hour minute second hundredths (2Ch)
//   version  major minor                   (30h)
//   server   the seven bytes of E7h, in a buffer preset to F6h
//   id       AL of F0h 01h
// Words in the tail add:
//   set    an E3h CAh request for 1996-02-29 23:59:58, then "set AL"
//   mem    (DOS only) the largest free memory block in paragraphs, after
//          shrinking itself to its 64K segment: "mem N"
//   regs   (DOS only) instead of the above, which registers each function
//          changes, all 32 bits, flags and segments (nsprobe.h)
//   hook   (DOS only) hooks INT 21h with a handler that only jumps on, and
//          stays resident, so that the vector no longer points where it did
#include "dos_codes.h"
#include "dos_request.h"
#include "dos_services.h"
#include "nsprobe.h"
#include "probe_out.h"

namespace {

// A number after a blank, as every field of the probe's lines.
void write_field(uint16_t value) {
    write(" ");
    write_number(value);
}

void show_clocks() {
    DosReply r = dos_request(dos_get_date, 0, 0, 0, 0);
    write("date");
    write_field(r.cx);
    write_field(high_byte(r.dx));
    write_field(low_byte(r.dx));
    write_field(low_byte(r.ax));
    write("\r\n");

    r = dos_request(dos_get_time, 0, 0, 0, 0);
    write("time");
    write_field(high_byte(r.cx));
    write_field(low_byte(r.cx));
    write_field(high_byte(r.dx));
    write_field(low_byte(r.dx));
    write("\r\n");

    r = dos_request(dos_get_version, version_flag_in_bh, 0, 0, 0);
    write("version");
    write_field(low_byte(r.ax));
    write_field(high_byte(r.ax));
    write("\r\n");

    uint8_t clock[7];
    for (uint8_t& b : clock) b = 0xF6;
    dos_request(shell_server_clock, 0, 0, 0, clock, sizeof clock);
    write("server");
    for (uint8_t b : clock) write_field(b);
    write("\r\n");

    r = dos_request(shell_connection, preferred_connection, 0, 0, 0);
    write("id");
    write_field(low_byte(r.ax));
    write("\r\n");
}

void send_set() {
    uint8_t request[9] = {7, 0, set_server_date_time, 96, 2, 29, 23, 59, 58};
    uint8_t reply[2] = {0, 0};
    DosReply out = dos_packet_request(shell_packet_request, 0, request, sizeof request, reply, sizeof reply);
    write("set");
    write_field(low_byte(out.ax));
    write("\r\n");
}

void show_free_memory() {
    dos_memory_request(dos_resize_memory, data_segment(), 0x1000);  // the own block (the PSP's) to 64K
    DosReply out = dos_memory_request(dos_allocate_memory, 0, 0xFFFF);  // fails, and BX tells the largest block
    write("mem");
    write_field(out.bx);
    write("\r\n");
}

}  // namespace

int program_main(const char* tail, uint16_t length) {
    if (contains(tail, length, "hook")) {
        hook_and_stay();
        return 0;
    }
    if (contains(tail, length, "regs")) {
        show_registers();
        return 0;
    }
    show_clocks();
    if (contains(tail, length, "set")) send_set();
    if (contains(tail, length, "mem")) show_free_memory();
    return 0;
}
