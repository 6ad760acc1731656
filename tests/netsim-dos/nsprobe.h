// NSPROBE's parts that differ between DOS and Linux.
#pragma once

void write(const char* text);

// Hooks INT 21h with a handler that only jumps on and stays resident (DOS);
// on Linux there is nothing to hook.
void hook_and_stay();
