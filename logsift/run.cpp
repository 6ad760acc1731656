#include "run.h"

#include "dos.h"
#include "errors.h"
#include "input.h"
#include "output.h"
#include "text.h"

namespace {

uint8_t saved_break_state;

DosReply break_state(uint8_t al, uint8_t dl) {
    DosRequest in{};
    DosReply out;
    in.ah = dos_break_state;
    in.al = al;
    in.dx = dl;
    dos_int21(in, out);
    return out;
}

}  // namespace

void start_run() {
    clear_errors();
    clear_storage();
    forget_files();
    choose_route();
    saved_break_state = low_byte(break_state(0x00, 0).dx);
    break_state(0x01, 0);  // no Ctrl-Break check at every DOS request
    take_over_vectors();
}

void end_run(uint8_t exit_code) {
    flush_output();
    commit_output();
    close_files();
    break_state(0x01, saved_break_state);
    give_back_vectors();
    DosRequest in{};
    DosReply out;
    in.ah = dos_exit;
    in.al = exit_code;
    dos_int21(in, out);
    for (;;) {
    }
}
