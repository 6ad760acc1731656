// NETSIM FILE: the workstation loaded, and NETSIM staying resident with it
// (one unit with netsim_main.cpp, which alone includes it).
#pragma once

#include "exit_codes.h"
#include "file_read.h"
#include "netsim_output.h"
#include "resident_found.h"

extern "C" char __image_end[];  // com.ld: end of code, data and bss

static uint16_t psp_word(uint8_t offset) {
    uint16_t psp = data_segment();  // a .COM file: the PSP heads its segment
    return static_cast<uint16_t>(far_peek(psp, offset) | far_peek(psp, static_cast<uint16_t>(offset + 1)) << 8);
}

// Every handle of the PSP's table, the five inherited (and a redirection)
// too: DOS closes none for a program that stays resident, nor at the unload,
// so each load would keep its files open, unflushed, for good.
static void close_handles() {
    uint16_t count = psp_word(psp_handle_count);
    for (uint16_t handle = 0; handle < count; ++handle)
        dos_request(dos_close, 0, handle, 0, 0);  // a handle that is not open: error 6, nothing to do
}

// The environment is not needed while resident: free it and clear the
// PSP's pointer to it (PSP:2Ch) so that nothing takes the freed block for it.
static void free_environment() {
    uint16_t env = psp_word(psp_environment);
    if (!env) return;
    free_block(env);
    far_poke(data_segment(), psp_environment, 0);
    far_poke(data_segment(), psp_environment + 1, 0);
}

[[noreturn]] static void stay_resident() {
    dos_request(dos_stay_resident, exit_done, 0, 0, static_cast<uint16_t>((offset_of(__image_end) + 15u) >> 4));
    for (;;) {
    }
}

static int load(const char* name) {
    char text[netsim_text_size + 1];  // one byte more: the parser refuses a file that is too long
    uint16_t length = 0;
    const char* what;
    uint16_t code;
    if (!read_file(name, text, sizeof text, length, what, code)) {
        report_file_error(name, 0, what, code);
        return exit_bad_file;
    }
    NetsimError error;
    if (!netsim_parse(text, length, workstation, error)) {
        report_file_error(name, error.line, error.what);
        return exit_bad_file;
    }

    Found found;
    if (find(found)) {
        far_copy(found.segment, found.record.state_offset, data_segment(), offset_of(&workstation),
                 sizeof workstation);
        write_text("NETSIM: workstation replaced from ");
        write_name(name);
        write_line_end();
        return exit_done;
    }

    ResidentRecord& r = netsim_resident;
    r.old_int21 = interrupt_vector(dos_interrupt);
    r.old_int2f = interrupt_vector(multiplex_interrupt);
    r.state_offset = offset_of(&workstation);
    r.int21_entry = offset_of(reinterpret_cast<const void*>(netsim_int21));
    r.int2f_entry = offset_of(reinterpret_cast<const void*>(netsim_int2f));
    write_text("NETSIM: workstation loaded from ");
    write_name(name);
    write_line_end();

    // The last message is out: nothing that stays needs a handle or the
    // environment.
    tell_lost_output();
    close_handles();
    free_environment();
    set_interrupt_vector(multiplex_interrupt, {r.int2f_entry, data_segment()});
    set_interrupt_vector(dos_interrupt, {r.int21_entry, data_segment()});
    stay_resident();
}
