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

#include "sequence.h"
#include "signals_held.h"

// True when the run's process group has the terminal on fd, or when fd is
// no controlling terminal and so has no job to be in.
bool in_foreground(int fd);

// The line discipline of the terminal on fd, taken until given back: found
// is what it goes back to, taken what the run works with.
void take_terminal_modes(int fd, const termios& found, const termios& taken);
void give_back_terminal_modes(int fd);

// The screen drawn on the terminal: out takes the sequences, ask the cursor
// query (a descriptor of the same terminal that reads too); the scrolling
// area is rows 0 to area_bottom; the terminal's cursor stands at row, col.
void hold_screen(int out, int ask, uint16_t area_bottom, uint16_t row, uint16_t col);

// Where the terminal's cursor will stand, and whether the scrolling area
// will be set there, once the bytes handed over for the screen so far have
// reached the terminal. The screen tells it before it hands over each.
void screen_drawn_to(uint16_t row, uint16_t col, bool area_set);

// True for a descriptor of the terminal that the screen is drawn on.
bool is_screen_terminal(int fd);

// Every write to the terminal that the screen is drawn on is made inside
// one of these. The signals that end or stop the run wait until it is done,
// so that the give back never lands inside one of the run's sequences and a
// stop never leaves one half written; once it is done, the screen counts as
// shown where screen_drawn_to last put it, and a stop gives it back and fg
// takes it again from there. A write to anything else is not held: a pipe
// whose reader has stopped must not keep Ctrl-C waiting.
class TerminalWrite {
public:
    explicit TerminalWrite(int fd);
    ~TerminalWrite();
    TerminalWrite(const TerminalWrite&) = delete;
    TerminalWrite& operator=(const TerminalWrite&) = delete;

private:
    bool screen_;
    SignalsHeld held_;
};

// Asks the terminal on fd where its cursor is (rows and columns from 0).
// False when no answer comes within a second. Keys typed meanwhile are put
// back into the terminal's input for whoever reads next; where the system
// refuses that, the run's own key read takes them.
bool ask_cursor(int fd, uint16_t& row, uint16_t& col);
bool take_typed_ahead(uint8_t& key);

// Everything given back for good: the end of the run. Once only, whatever
// way out comes first; the exit itself calls it once anything was taken.
void give_back_terminal();
