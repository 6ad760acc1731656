// The terminal a run shares with the shell: the screen's one record, the
// writes, job control, signals and a resize. What the run changes on the
// terminal is given back at every way out (the exit, an ending signal, for a
// while a stop) and taken again back in the foreground.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <termios.h>

// The screen on this side of the seam; the main line changes it with the
// handlers' signals held off.
struct Screen {
    bool held = false;                 // drawn on standard output's terminal
    uint16_t rows = 25, cols = 80;     // the window (25 by 80 without a terminal)
    uint16_t row = 0, col = 0;         // where the next character goes
    uint16_t at_row = 0, at_col = 0;   // the terminal's cursor once what is queued is written,
    bool at_known = false;             // when that is known
    bool area = false;                 // the scrolling area is set there
};
extern Screen screen;

// A sequence for the terminal, built as a handler may. Rows and columns from 0.
struct Sequence {
    char bytes[64];
    size_t length = 0;
    void put(const char* text);
    void number(unsigned n);
    void pair(unsigned a, unsigned b, const char* final) { put("\x1b["); number(a); put(";"); number(b); put(final); }
    void area(uint16_t top, uint16_t bottom) { pair(top + 1u, bottom + 1u, "r"); }  // the terminal then homes its cursor
    void move(uint16_t row, uint16_t col) { pair(row + 1u, col + 1u, "H"); }
    void scroll_up(uint16_t lines) { put("\x1b["); number(lines); put("S"); }  // inside the area
};

// True when the run's process group has the terminal on fd, or when fd is
// no controlling terminal and so has no job to be in.
bool in_foreground(int fd);

// The window's size read into screen: at the start, and after a resize
// once the screen asks (true then: the terminal has reset its area, and
// where its cursor went is not known).
void read_window();
bool window_resized();

// Takes standard output's terminal for the screen, its cursor at row, col.
// False when it does not answer within a second; an answer that comes later
// while the run lives is dropped.
bool take_screen(uint16_t& row, uint16_t& col);

// False while the run is in the background (sent there by bg): the screen
// then draws nothing. ask_foreground asks the terminal, at each line end:
// fg sends no continue to a job that runs, so the screen is taken again
// there.
bool screen_in_front();
void ask_foreground();

// The line discipline of the terminal on fd, taken until given back: found
// is what it goes back to, taken what the run works with.
void take_terminal_modes(int fd, const termios& found, const termios& taken);
void give_back_terminal_modes(int fd);

// Writes bytes to fd and returns how many went out; error becomes the
// errno of a failed write (ENOSPC for one that takes nothing). On the
// screen's terminal a stop waits until the write is whole, and the screen
// then counts as shown where screen.at_* put it; while the terminal takes
// nothing (Ctrl-S, a reader that does not read) a signal that ends the run
// still ends it.
size_t write_out(int fd, const char* bytes, size_t count, int& error);

// True for a descriptor of the terminal that the screen is drawn on.
bool is_screen_terminal(int fd);

// A key typed during a cursor query that the terminal would not take back.
bool take_typed_ahead(uint8_t& key);

// Everything given back for good: the end of the run. Once only, whatever
// way out comes first; the exit itself calls it once anything was taken.
void give_back_terminal();
