// KEYLATER N: stays resident and types the space bar at the console N timer
// ticks later (18 when N is not given, about a second), once; so a program
// started after it finds no key ready and must wait for one, as at a
// keyboard. Only for a DOSBox start of its own: it never unloads.
#include "dos_services.h"
#include "dos_codes.h"

extern "C" {
void keylater_tick();
extern uint16_t keylater_old[2];
extern uint16_t keylater_ticks;
extern char __image_end[];
}

namespace {

constexpr uint8_t timer_tick_interrupt = 0x1C;  // called by the BIOS on every tick of the timer

uint16_t offset_of(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

int program_main(const char* tail, uint16_t length) {
    uint16_t ticks = 0;
    for (uint16_t i = 0; i < length; ++i)
        if (tail[i] >= '0' && tail[i] <= '9') ticks = static_cast<uint16_t>(ticks * 10 + (tail[i] - '0'));
    if (ticks == 0) ticks = 18;

    DosRequest in{};
    DosReply out;
    in.ah = dos_get_vector;
    in.al = timer_tick_interrupt;
    dos_int21(in, out);
    keylater_old[0] = out.bx;
    keylater_old[1] = out.es;
    keylater_ticks = ticks;  // before the hook: the first tick may come at once

    in = DosRequest{};
    in.ah = dos_set_vector;
    in.al = timer_tick_interrupt;
    in.ds = data_segment();
    in.dx = offset_of(reinterpret_cast<const void*>(keylater_tick));
    dos_int21(in, out);

    in = DosRequest{};
    in.ah = dos_stay_resident;
    in.al = 0;
    in.dx = static_cast<uint16_t>((offset_of(__image_end) + 15u) >> 4);
    dos_int21(in, out);
    return 1;  // not reached: function 31h does not return
}
