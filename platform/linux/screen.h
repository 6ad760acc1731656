// The screen route's part in the way out (screen.cpp).
#pragma once

// At the end of the run: what was drawn reaches the terminal, its cursor
// where the output stands (unless a line on standard error came last).
void finish_screen();
