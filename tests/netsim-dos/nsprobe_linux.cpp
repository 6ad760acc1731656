// NSPROBE on Linux: no vectors to hook.
#include "nsprobe.h"

void hook_and_stay() { write("hook: DOS only\r\n"); }
