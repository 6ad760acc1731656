// The part of NETSIM.COM that stays in memory: the workstation state, the
// record through which a later NETSIM finds it, and the answer to a hooked
// INT 21h request.
#pragma once

#include "dos_request.h"  // FarPointer
#include "netsim.h"

// What a later NETSIM reads of the resident one. The hook jumps on through
// the old vectors, so they stay at the record's start (hook.S).
struct ResidentRecord {
    FarPointer old_int21, old_int2f;
    char signature[8];      // "NETSIM1": the record is one of this layout
    uint16_t state_size;    // sizeof(Workstation): both sides share its layout
    uint16_t state_offset;  // where the Workstation lies
    uint16_t int21_entry, int2f_entry;  // what the vectors hold while it owns them
};

extern "C" ResidentRecord netsim_resident;

// The state the hook answers from. A transient NETSIM reads a file into its
// own copy before handing it to the resident one.
extern Workstation workstation;
