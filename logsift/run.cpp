/*
 * Brackets a run: start_run resets the shared state before it takes over the vectors, and end_run
 * flushes and closes before giving them back.
 */
#include "run.h"

#include "errors.h"
#include "input.h"
#include "output.h"
#include "request.h"
#include "text.h"

namespace {

uint8_t saved_break_state;

}  // namespace

void start_run() {
    clear_errors();
    clear_storage();
    forget_files();
    choose_route();
    saved_break_state = low_byte(dos_request(dos_break_state, break_state_get, 0, 0, 0).dx);
    dos_request(dos_break_state, break_state_set, 0, 0, 0);  // no Ctrl-Break check at every DOS request
    take_over_vectors();
}

void end_run(uint8_t exit_code) {
    flush_output();
    close_files();
    dos_request(dos_break_state, break_state_set, 0, 0, saved_break_state);
    give_back_vectors();
    dos_request(dos_exit, exit_code, 0, 0, 0);
    // The exit request does not return; the loop keeps the noreturn promise for the compiler.
    for (;;) {
    }
}
