// NETSIM /U: the resident NETSIM unhooked and freed (one unit with
// netsim_main.cpp, which alone includes it).
#pragma once

#include "exit_codes.h"
#include "netsim_output.h"
#include "resident_found.h"

// Both hooks are checked, then both are restored, and only then is the block freed: a vector still
// pointing into freed memory would send the next interrupt into whatever DOS puts there.
static int unload() {
    Found found;
    if (!find(found)) {
        write_text("NETSIM is not resident\r\n");
        return exit_failed;
    }
    const ResidentRecord& r = found.record;
    FarPointer now21 = interrupt_vector(dos_interrupt), now2f = interrupt_vector(multiplex_interrupt);
    // A program hooked in later may still chain into this segment, so a mismatch on either vector
    // ends the run before anything is changed.
    if (now21.segment != found.segment || now21.offset != r.int21_entry ||
        now2f.segment != found.segment || now2f.offset != r.int2f_entry) {
        write_text("NETSIM: another program has hooked INT 21h or INT 2Fh since, cannot unload\r\n");
        return exit_failed;
    }
    set_interrupt_vector(dos_interrupt, r.old_int21);
    set_interrupt_vector(multiplex_interrupt, r.old_int2f);
    if (!free_block(found.segment)) {
        write_text("NETSIM: unhooked, but its memory could not be freed\r\n");
        return exit_failed;
    }
    write_text("NETSIM unloaded\r\n");
    return exit_done;
}
