// The machine below NETSIM.COM: other segments' memory, the interrupt entries
// of the resident part (hook.S), and the DOS that was there before it.
#pragma once

#include <stdint.h>

#include "far_memory.h"

extern "C" {

// count bytes from from_segment:from_offset to to_segment:to_offset.
void far_copy(uint16_t to_segment, uint16_t to_offset, uint16_t from_segment, uint16_t from_offset,
              uint16_t count);

// The interrupt entries that NETSIM puts into the vectors.
void netsim_int21();
void netsim_int2f();

// Registers of the DOS clock services (2Ah, 2Ch) as the DOS below the hook
// answers them: called through the old INT 21h vector, never through the hook.
struct ClockRegs {
    uint16_t ax, cx, dx;
};
void call_old_dos(uint16_t ax, ClockRegs& regs);

// The install check on INT 2Fh: segment in the high word, offset in the low
// word of the resident record of a NETSIM that answers it; 0 when none does.
uint32_t find_resident();

// The caller of a hooked INT 21h: where its stack is, with IP, CS and FLAGS
// on top.
extern uint16_t caller_ss;
extern uint32_t caller_esp;

}
