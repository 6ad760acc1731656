// The two clock tests, each on both clocks read afresh, and the set that
// the second one guards.
#pragma once

#include <stdint.h>

// Both read the PC's date, its time and the server's clock afresh, in that
// order, then compare. Non-zero for yes.
uint16_t clock_would_go_back();  // setting the server now moves it backwards
uint16_t clocks_differ();        // the clocks disagree to the second

// Reads the PC's time and date, then sends them to the server only when the
// clocks differ. 0 when the server took the PC's date and time or they
// already agreed; else the shell's refusal.
uint16_t set_server_clock();
