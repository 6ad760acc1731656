// The terminal a run shares with the shell, job control and signals. What
// the run changes on it (the line discipline for a key read or the cursor
// query, the scrolling area of the screen) is given back at every way out:
// for good at the exit and at a signal that ends the run, for a while when
// the run is stopped (Ctrl-Z). When the run goes on in the foreground it
// takes the terminal again, the screen with its cursor where the output
// stands. The signal handlers are in place before the first change, and a
// signal that was ignored when the run started stays ignored.
#pragma once
#include <stdint.h>
#include <termios.h>

// The line discipline of the terminal on fd, taken until given back: found
// is what it goes back to, taken what the run works with.
void take_terminal_modes(int fd, const termios& found, const termios& taken);
void give_back_terminal_modes(int fd);

// The screen drawn on the terminal: out takes the sequences, ask the cursor
// query (a descriptor of the same terminal that reads too); the scrolling
// area is rows 0 to area_bottom.
void hold_screen(int out, int ask, uint16_t area_bottom);

// Where the terminal's cursor stands once everything written has reached
// it, and whether the scrolling area is set there. The output and these
// are brought together with the stop and the continue held off, so that
// the screen is taken again exactly where it was given back.
void hold_off_job_control();
void screen_reached(uint16_t row, uint16_t col, bool area_set);
void let_job_control_in();

// Asks the terminal on fd where its cursor is (rows and columns from 0).
// False when no answer comes within a second. Keys typed meanwhile are put
// back into the terminal's input for whoever reads next; where the system
// refuses that, the run's own key read takes them.
bool ask_cursor(int fd, uint16_t& row, uint16_t& col);
bool take_typed_ahead(uint8_t& key);

// Everything given back for good: the end of the run. Once only, whatever
// way out comes first.
void give_back_terminal();
