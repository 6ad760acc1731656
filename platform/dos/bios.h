// The BIOS as the DOS platform draws the screen with it: INT 10h's video
// functions and the bytes of the BIOS data area that describe the screen.
// Program code never calls the BIOS (it has the seam's screen services), so
// these names stay beside their user rather than among DOS's codes.
#pragma once

#include <stdint.h>

#include "far_memory.h"

// INT 10h functions, in AH.
enum VideoFunction : uint8_t {
    video_set_mode = 0x00,         // AL the mode
    video_set_cursor = 0x02,       // BH page, DH row, DL column
    video_get_cursor = 0x03,       // BH page; DH row, DL column
    video_scroll_up = 0x06,        // AL lines (0 clears), BH the new rows' colour, CX top left, DX bottom right
    video_read_cell = 0x08,        // BH page; AL character, AH colour
    video_write_character = 0x0A,  // AL character, BH page, BL colour (graphics only), CX count
    video_read_pixel = 0x0D,       // CX column, DX row; AL colour
    video_get_mode = 0x0F,         // AL mode (bit 7: kept at the mode set), AH columns, BH page
};

// The BIOS data area, at segment 40h.
constexpr uint16_t bios_data_segment = 0x40;
enum BiosData : uint8_t {
    bios_video_mode = 0x49,    // the video mode
    bios_last_row = 0x84,      // (EGA and later) rows - 1; 0 before
    bios_glyph_height = 0x85,  // (EGA and later) a character's scan lines
};

// Registers of INT 10h as start.S's bios_video takes and gives them.
struct VideoRegs {
    uint16_t ax, bx, cx, dx;
};

extern "C" {
void bios_video(VideoRegs& regs);  // start.S
}
