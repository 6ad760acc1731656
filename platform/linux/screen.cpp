// The Linux build has no text screen yet: output goes through standard
// output, whose width the item-fit rule takes as DOS's usual 80 columns.
#include "dos.h"

void screen_size(uint8_t& rows, uint8_t& cols) {
    rows = 25;
    cols = 80;
}
void screen_cursor(uint8_t& row, uint8_t& col) { row = col = 0; }
void screen_move(uint8_t, uint8_t) {}
void screen_put(uint8_t) {}
void screen_scroll(uint8_t, uint8_t, uint8_t) {}
