// The terminal a run shares with the shell: the writes to it, and the line
// discipline that clockpush's key read takes for a while. Nothing else is
// ever set on a terminal, so a stop, a signal or a second program finds
// nothing else to give back.
#pragma once
#include <stddef.h>
#include <termios.h>

// Writes bytes to fd and returns how many went out; error becomes the
// errno of a failed write (ENOSPC for one that takes nothing).
size_t write_out(int fd, const char* bytes, size_t count, int& error);

// The key read's line discipline on the terminal fd, found being what it
// goes back to. Until it is given back, a signal that ends the run gives
// it back first, a stop gives it back for the while, and a continue in the
// foreground takes it again.
void take_terminal_modes(int fd, const termios& found, const termios& taken);
void give_back_terminal_modes();
