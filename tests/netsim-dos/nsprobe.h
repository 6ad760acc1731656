// NSPROBE's parts that differ between DOS and Linux.
#pragma once

#include "probe_out.h"

// Hooks INT 21h with a handler that only jumps on and stays resident (DOS);
// on Linux there is nothing to hook.
void hook_and_stay();

// For each of the functions 2Ah, 2Ch, 30h, E7h, F0h, E3h and 19h, a line
// "regs FN" and the names of what the call changed (DOS); nothing to show
// on Linux.
void show_registers();
