// The real DOS side of the seam: INT 21h and INT 10h themselves (start.S),
// the run's own interrupt handlers, and the BIOS text screen.
#include "bios.h"
#include "dos_codes.h"
#include "dos_request.h"
#include "dos_services.h"

// Register images as start.S reads and writes them.
static_assert(sizeof(DosRequest) == 16 && offsetof(DosRequest, es) == 14, "DosRequest layout");
static_assert(offsetof(DosReply, carry) == 12 && offsetof(DosReply, es) == 14, "DosReply layout");

extern "C" {
void critical_handler();
void divide_handler();
void overflow_handler();
[[noreturn]] void dos_fault(int kind);
volatile uint16_t critical_error_kind;  // written by critical_handler
}

uint16_t data_segment() {
    uint16_t ds;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    return ds;
}

uint16_t buffer_offset(const void* buffer, uint16_t) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer));
}

uint16_t take_critical_error() {
    uint16_t kind = critical_error_kind;
    critical_error_kind = 0;
    return kind;
}

// Vectors the run takes over, and what they held before.
namespace {

struct Vector {
    uint8_t number;
    void (*handler)();
    FarPointer old;
};

Vector vectors[] = {
    {divide_error_interrupt, divide_handler, {0, 0}},
    {overflow_interrupt, overflow_handler, {0, 0}},
    {critical_error_interrupt, critical_handler, {0, 0}},
};
bool vectors_held;

}  // namespace

void take_over_vectors() {
    // The words of DOS's vocabulary that start.S speaks, each a symbol of
    // its value for the assembler: no code.
#define FOR_START(name) ".globl " #name "\n\t.set " #name ", %c[" #name "]\n\t"
    asm(FOR_START(dos_resize_memory) FOR_START(dos_exit) FOR_START(dos_write) FOR_START(standard_error)
            FOR_START(critical_answer_fail) FOR_START(critical_error_struck) FOR_START(critical_error_on_device)
        :
        : [dos_resize_memory] "i"(dos_resize_memory), [dos_exit] "i"(dos_exit), [dos_write] "i"(dos_write),
          [standard_error] "i"(standard_error), [critical_answer_fail] "i"(critical_answer_fail),
          [critical_error_struck] "i"(critical_error_struck >> 8),
          [critical_error_on_device] "i"(critical_error_on_device >> 8));
#undef FOR_START
    for (Vector& v : vectors) v.old = interrupt_vector(v.number);
    for (Vector& v : vectors)
        set_interrupt_vector(v.number, {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(v.handler)), data_segment()});
    vectors_held = true;
}

void give_back_vectors() {
    if (!vectors_held) return;
    for (Vector& v : vectors) set_interrupt_vector(v.number, v.old);
    vectors_held = false;
}

extern "C" void dos_fault(int kind) {
    static const char divide[] = "Divide overflow\r\n";
    static const char overflow[] = "Overflow\r\n";
    give_back_vectors();
    if (kind) dos_write_bytes(standard_error, overflow, sizeof overflow - 1);
    else dos_write_bytes(standard_error, divide, sizeof divide - 1);
    dos_request(dos_exit, 1, 0, 0, 0);
    for (;;) {
    }
}

// The text screen, through the BIOS. The colour of new blank rows is the one
// found under the cursor at the first scroll. In a graphics mode the BIOS
// draws the characters in the colour of BL and new rows in that of BH:
// light grey on black there, which a text mode never sees.
namespace {

constexpr uint8_t character_colour = 0x07;  // ignored by function 0Ah in a text mode
uint8_t page, blank_colour, mode;

// The BIOS's own graphics modes (CGA, PCjr, EGA, VGA); 0-3 and 7 are text,
// and a mode past 13h is taken as the text mode it may be.
bool graphics_mode() { return (mode >= 0x04 && mode <= 0x06) || (mode >= 0x08 && mode <= 0x13); }

}  // namespace

void screen_size(uint16_t& rows, uint16_t& cols) {
    VideoRegs r{make_word(video_get_mode, 0), 0, 0, 0};
    bios_video(r);
    mode = static_cast<uint8_t>(low_byte(r.ax) & 0x7F);
    cols = high_byte(r.ax);
    page = high_byte(r.bx);
    uint8_t last_row = far_peek(bios_data_segment, bios_last_row);
    rows = last_row ? static_cast<uint16_t>(last_row + 1) : 25;
}

void screen_cursor(uint16_t& row, uint16_t& col) {
    VideoRegs r{make_word(video_get_cursor, 0), make_word(page, 0), 0, 0};
    bios_video(r);
    row = high_byte(r.dx);
    col = low_byte(r.dx);
}

void screen_move(uint16_t row, uint16_t col) {
    VideoRegs r{make_word(video_set_cursor, 0), make_word(page, 0), 0, make_word(low_byte(row), low_byte(col))};
    bios_video(r);
}

void screen_put(uint8_t ch) {
    VideoRegs r{make_word(video_write_character, ch), make_word(page, character_colour), 1, 0};  // the colour stays
    bios_video(r);
}

void screen_scroll(uint16_t top, uint16_t bottom, uint16_t lines) {
    if (!blank_colour) {
        VideoRegs r{make_word(video_read_cell, 0), make_word(page, 0), 0, 0};  // at the cursor
        bios_video(r);
        blank_colour = high_byte(r.ax) ? high_byte(r.ax) : 0x07;
    }
    uint16_t rows, cols;
    screen_size(rows, cols);
    VideoRegs r{make_word(video_scroll_up, low_byte(lines)), make_word(graphics_mode() ? 0 : blank_colour, 0),
                make_word(low_byte(top), 0), make_word(low_byte(bottom), low_byte(cols - 1))};
    bios_video(r);
}
