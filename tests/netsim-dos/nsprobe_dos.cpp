// NSPROBE on DOS: a second resident in front of NETSIM.
#include "dos.h"
#include "nsprobe.h"

// The vector that hook_entry jumps on through, and the entry itself.
extern "C" {
uint16_t old_int21[2];
void hook_entry();
}
asm(".pushsection .text.hook_entry,\"ax\"\n"
    "hook_entry:\n"
    "  ljmpw *%cs:old_int21\n"
    ".popsection\n");

void hook_and_stay() {
    DosRequest in{};
    DosReply out;
    in.ah = 0x35;  // get vector
    in.al = 0x21;
    dos_int21(in, out);
    old_int21[0] = out.bx;
    old_int21[1] = out.es;
    in = DosRequest{};
    in.ah = 0x25;  // set vector
    in.al = 0x21;
    in.ds = data_segment();
    in.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(hook_entry));
    dos_int21(in, out);
    write("hooked\r\n");
    in = DosRequest{};
    in.ah = 0x31;  // stay resident with the whole 64K segment: the stack is at its top
    in.dx = 0x1000;
    dos_int21(in, out);
}
