/*
 * Plays DOS inside a test's own process. dos_int21 fills a reply from the request's registers,
 * lets the test's handler change it and logs the pair, while an exit request jumps back into
 * run_program. The log, handler, screen and flags are shared by the whole process and last until
 * reset.
 */
#include "fake_dos.h"

#include <csetjmp>
#include <cstring>

#include "dos_codes.h"
#include "host/buffers.h"

namespace fake {
namespace {

std::vector<Call> call_log;
Handler handler;
Screen the_screen;
uint16_t pending_critical;
bool taken;
// Points into the frame of the innermost active run_program; null when none is active.
std::jmp_buf* exit_jump;
int exit_code;

}  // namespace

std::string Screen::line(int r) const {
    return std::string(reinterpret_cast<const char*>(cell[r]), cols);
}

void reset() {
    call_log.clear();
    handler = nullptr;
    the_screen = Screen{};
    std::memset(the_screen.cell, ' ', sizeof the_screen.cell);
    pending_critical = 0;
    taken = false;
}

void set_handler(Handler h) { handler = std::move(h); }
const std::vector<Call>& calls() { return call_log; }

uint8_t* memory(uint16_t segment, uint16_t offset, uint16_t size) {
    return host_buffer(segment, offset, size);
}

Screen& screen() { return the_screen; }
void strike_critical_error(uint16_t kind) { pending_critical = kind; }
bool vectors_taken() { return taken; }

int run_program(const std::function<int()>& body) {
    std::jmp_buf here;
    // Keeping the outer target lets runs nest. It is set before setjmp and not changed afterwards,
    // so it still holds its value when longjmp comes back here.
    std::jmp_buf* outer = exit_jump;
    exit_jump = &here;
    int code;
    if (setjmp(here) == 0)
        code = body();
    else
        code = exit_code;
    exit_jump = outer;
    return code;
}

}  // namespace fake

using namespace fake;

void dos_int21(const DosRequest& in, DosReply& out) {
    out = DosReply{make_word(in.ah, in.al), in.bx, in.cx, in.dx, in.si, in.di, 0, in.es};
    if (in.ah == dos_exit) {
        // Logged before the jump, which does not come back to this function.
        call_log.push_back({in, out});
        exit_code = in.al;
        if (exit_jump) std::longjmp(*exit_jump, 1);
        std::abort();  // an exit outside run_program is a broken test
    }
    if (handler) handler(in, out);
    call_log.push_back({in, out});
}

uint16_t take_critical_error() {
    uint16_t kind = pending_critical;
    pending_critical = 0;
    return kind;
}

void take_over_vectors() { taken = true; }
void give_back_vectors() { taken = false; }

void screen_size(uint16_t& rows, uint16_t& cols) {
    rows = the_screen.rows;
    cols = the_screen.cols;
}
void screen_cursor(uint16_t& row, uint16_t& col) {
    row = the_screen.row;
    col = the_screen.col;
}
void screen_move(uint16_t row, uint16_t col) {
    the_screen.row = row;
    the_screen.col = col;
}
void screen_put(uint8_t ch) {
    if (the_screen.row < the_screen.rows && the_screen.col < the_screen.cols)
        the_screen.cell[the_screen.row][the_screen.col] = ch;
}
void screen_scroll(uint16_t top, uint16_t bottom, uint16_t lines) {
    Screen& s = the_screen;
    if (bottom >= s.rows) bottom = s.rows - 1;
    int height = bottom - top + 1;
    // As with the BIOS, zero lines blanks the whole window.
    if (lines == 0 || lines >= height) {
        for (int r = top; r <= bottom; ++r) std::memset(s.cell[r], ' ', Screen::max_cols);
        return;
    }
    for (int r = top; r + lines <= bottom; ++r) std::memcpy(s.cell[r], s.cell[r + lines], Screen::max_cols);
    for (int r = bottom - lines + 1; r <= bottom; ++r) std::memset(s.cell[r], ' ', Screen::max_cols);
}
