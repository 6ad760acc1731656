// MEMPROBE: the memory DOS has left, for the tests of the programs' start-up.
//   MEMPROBE hole N  leaves a free block of N KB as the largest one (the rest
//                    of memory held by a block of its own) and stays resident
//   MEMPROBE fit P   the same with a block of exactly P paragraphs, and below
//                    it, held apart by a block of its own, a free 1 KB that
//                    the next program's environment takes (DOS gives the
//                    environment the first block it fits in, the program the
//                    largest), so that the program's block is the P
//   MEMPROBE walk    follows DOS's chain of memory blocks from the first and
//                    writes "chain ok" when it ends at its last block, else
//                    "chain broken at SEGMENT"; then "largest P", the
//                    paragraphs of the largest free block
#include "dos_codes.h"
#include "dos_request.h"
#include "dos_services.h"
#include "far_memory.h"
#include "probe_out.h"

namespace {

uint16_t far_word(uint16_t segment, uint16_t offset) {
    return make_word(far_peek(segment, static_cast<uint16_t>(offset + 1)), far_peek(segment, offset));
}

uint16_t largest_free() { return dos_memory_request(dos_allocate_memory, 0, 0xFFFF).bx; }

int walk() {
    DosReply lists = dos_request(dos_list_of_lists, 0, 0, 0, 0);
    uint16_t block = far_word(lists.es, static_cast<uint16_t>(lists.bx - 2));
    bool ok = false;
    for (uint16_t n = 0; n < 4096; ++n) {
        uint8_t mark = far_peek(block, 0);  // 'M' for a block, 'Z' for the last
        if (mark == 'Z') {
            ok = true;
            break;
        }
        if (mark != 'M') break;
        block = static_cast<uint16_t>(block + far_word(block, 3) + 1);
    }
    if (ok) {
        write("chain ok\r\n");
    } else {
        write("chain broken at ");
        write_number(block);
        write("\r\n");
    }
    write("largest ");
    write_number(largest_free());
    write("\r\n");
    return 0;
}

DosReply allocate(uint16_t paragraphs) { return dos_memory_request(dos_allocate_memory, 0, paragraphs); }

// A free block of paragraphs as the largest: the rest of memory held by a
// wall of our own. With room below, a free 64 paragraphs (1 KB) lies lower,
// not next to it.
int hole(uint16_t paragraphs, bool with_room_below) {
    DosReply below{};
    if (with_room_below) below = allocate(64);
    // The hole and a paragraph in front of it, which with room below stays
    // ours: cut down to it, the block leaves its tail free, exactly
    // paragraphs long, between it and the wall.
    DosReply hole = allocate(static_cast<uint16_t>(paragraphs + (with_room_below ? 2 : 0)));
    if (hole.carry || below.carry) return 2;
    DosReply wall = allocate(largest_free());
    if (wall.carry) return 3;
    if (with_room_below) {
        if (dos_memory_request(dos_resize_memory, hole.ax, 1).carry) return 5;
        dos_memory_request(dos_free_memory, below.ax, 0);
    } else {
        dos_memory_request(dos_free_memory, hole.ax, 0);
    }
    uint16_t psp = data_segment();
    uint16_t size = far_word(static_cast<uint16_t>(psp - 1), 3);  // our block, as the start-up left it
    dos_request(dos_stay_resident, 0, 0, 0, size);
    return 4;
}

}  // namespace

int program_main(const char* tail, uint16_t length) {
    if (contains(tail, length, "walk")) return walk();
    uint16_t number = 0;
    for (uint16_t i = 0; i < length; ++i)
        if (tail[i] >= '0' && tail[i] <= '9') number = static_cast<uint16_t>(number * 10 + (tail[i] - '0'));
    if (contains(tail, length, "fit")) return hole(number, true);
    return hole(static_cast<uint16_t>(number * 64), false);
}
