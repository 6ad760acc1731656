// The terminal's answer to where its cursor is. Bytes read meanwhile that
// are no part of the answer are keys typed: they go back into the
// terminal's input in the order typed, and what it will not take waits here
// for the run's own key read. A signal handler may query too (the screen
// taken again after a stop), so this only touches plain values and a fixed
// array, and the key read takes from it with the handlers' signals held off.
#pragma once
#include <stdint.h>
#include <termios.h>

// The modes of a terminal during the query: now without echo and line mode.
termios query_modes(const termios& now);

// The answer to the question just asked (ESC [ 6 n), on a terminal in
// query_modes, awaited for a second. Rows and columns from 0; false when
// none comes.
bool await_cursor(int fd, uint16_t& row, uint16_t& col);

// An answer that came after the query's wait, read from what the terminal
// holds now and dropped; the keys typed around it go back.
void drop_late_answer(int fd);

// The next key that the terminal would not take back, with the signals of
// the handlers that query held off by the caller.
bool take_kept_key(uint8_t& key);
