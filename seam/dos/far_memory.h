// Bytes of any segment, on the real DOS machine only (start.S): for the
// platform's screen, NETSIM.COM and the tests' probes. Program code reaches
// the machine only through the seam's services, and cannot include this on
// any other build.
#pragma once

#include <stdint.h>

extern "C" {
uint8_t far_peek(uint16_t segment, uint16_t offset);
void far_poke(uint16_t segment, uint16_t offset, uint8_t value);
}
