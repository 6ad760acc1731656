// NSPROBE on DOS: a second resident in front of NETSIM, and the registers
// of INT 21h in full.
#include "dos_codes.h"
#include "dos_request.h"
#include "dos_services.h"
#include "nsprobe.h"

// The vector that hook_entry jumps on through, and the entry itself.
extern "C" {
FarPointer old_int21;
void hook_entry();
}
asm(".pushsection .text.hook_entry,\"ax\"\n"
    "hook_entry:\n"
    "  ljmpw *%cs:old_int21\n"
    ".popsection\n");

void hook_and_stay() {
    old_int21 = interrupt_vector(dos_interrupt);
    uint16_t entry = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(hook_entry));
    set_interrupt_vector(dos_interrupt, {entry, data_segment()});
    write("hooked\r\n");
    dos_request(dos_stay_resident, 0, 0, 0, 0x1000);  // with the whole 64K segment: the stack is at its top
}

// Registers as regs.S loads and stores them.
struct Regs32 {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
    uint16_t ds, es, flags;
};
static_assert(offsetof(Regs32, ebp) == 24 && offsetof(Regs32, flags) == 32, "the layout regs.S uses");
extern "C" void int21_regs(Regs32& r);

namespace {

uint16_t offset_of(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// Names of what INT 21h function ah changed: "ax" for a low half, "eax^"
// for an upper half, "ds", "es", and "cf" for the carry flag.
// Upper halves and unused registers hold patterns; the registers that a
// function reads address real buffers: E7h its 7 bytes at DS:DX, E3h a
// console privileges request at DS:SI and its reply at ES:DI.
void show_changes(uint8_t ah, uint8_t al) {
    static uint8_t clock[7];
    static uint8_t request[3] = {1, 0, console_privileges};
    static uint8_t reply[2] = {0, 0};
    bool e3 = ah == shell_packet_request;
    uint16_t ds = data_segment();
    Regs32 before = {0xA5A50000u | make_word(ah, al), 0x11112222u, 0x33334444u,
                     0x55550000u | offset_of(clock),
                     e3 ? 0x77770000u | offset_of(request) : 0x77778888u,
                     e3 ? 0x99990000u | offset_of(reply) : 0x9999AAAAu, 0xBBBBCCCCu, ds,
                     e3 ? ds : static_cast<uint16_t>(0xB800),
                     0x0203};  // IF and CF set
    Regs32 after = before;
    int21_regs(after);
    static const char* const low[] = {" ax", " bx", " cx", " dx", " si", " di", " bp"};
    static const char* const high[] = {" eax^", " ebx^", " ecx^", " edx^", " esi^", " edi^", " ebp^"};
    const uint32_t* b = &before.eax;
    const uint32_t* a = &after.eax;
    write("regs ");
    static const char hex[] = "0123456789ABCDEF";
    char name[3] = {hex[ah >> 4], hex[ah & 15], 0};
    write(name);
    for (int i = 0; i < 7; ++i) {
        if ((a[i] ^ b[i]) & 0xFFFF) write(low[i]);
        if ((a[i] ^ b[i]) >> 16) write(high[i]);
    }
    if (after.ds != before.ds) write(" ds");
    if (after.es != before.es) write(" es");
    if ((after.flags ^ before.flags) & 1) write(" cf");
    write("\r\n");
}

}  // namespace

void show_registers() {
    static const uint8_t functions[][2] = {
        {dos_get_date, 0}, {dos_get_time, 0}, {dos_get_version, 1}, {shell_server_clock, 0},
        {shell_connection, preferred_connection}, {shell_packet_request, 0}, {dos_current_drive, 0}};
    for (const uint8_t* f : functions) show_changes(f[0], f[1]);
}
