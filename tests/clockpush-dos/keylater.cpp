// KEYLATER N: stays resident and types the space bar at the console N timer
// ticks later (18 when N is not given, about a second), once; so a program
// started after it finds no key ready and must wait for one, as at a
// keyboard. Only for a DOSBox start of its own: it never unloads.
#include "dos_request.h"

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

    FarPointer old = interrupt_vector(timer_tick_interrupt);
    keylater_old[0] = old.offset;
    keylater_old[1] = old.segment;
    keylater_ticks = ticks;  // before the hook: the first tick may come at once
    set_interrupt_vector(timer_tick_interrupt,
                         {offset_of(reinterpret_cast<const void*>(keylater_tick)), data_segment()});
    dos_request(dos_stay_resident, 0, 0, 0, static_cast<uint16_t>((offset_of(__image_end) + 15u) >> 4));
    return 1;  // not reached: function 31h does not return
}
