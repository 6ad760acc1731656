// NSPROBE on Linux: no vectors to hook, no registers but the image.
#include "nsprobe.h"

void hook_and_stay() { write("hook: DOS only\r\n"); }

void show_registers() { write("regs: DOS only\r\n"); }
