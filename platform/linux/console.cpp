// Console and process services of the Linux DOS personality: character
// output, the key read without echo, the Ctrl-Break state and the exit.
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "dos_codes.h"
#include "ending.h"
#include "glyphs.h"
#include "personality.h"
#include "terminal.h"
#include "workstation.h"

namespace {

uint8_t break_checking;  // function 33h only keeps it: Linux has no Ctrl-Break

// The next byte of a key that the terminal sends as several, which comes
// with the first.
bool next_of_key(uint8_t& b) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 100) > 0 && ::read(STDIN_FILENO, &b, 1) == 1;
}

// The rest of a key sent as several bytes, read and dropped, so that none
// of it reaches the next reader: an escape sequence (ESC [ ... final byte,
// ESC [ [ and a letter for the Linux console's F1 to F5, ESC O and one
// byte, ESC and one byte) or, in a UTF-8 locale, the rest of a character.
// Elsewhere a byte is a key.
void drop_rest_of_key(uint8_t first) {
    uint8_t b;
    if (first == 0x1B) {
        if (!next_of_key(b)) return;
        if (b == 'O') {
            next_of_key(b);
            return;
        }
        if (b != '[' || !next_of_key(b)) return;
        if (b == '[') next_of_key(b);
        else
            while ((b < 0x40 || b > 0x7E) && next_of_key(b)) {}
        return;
    }
    if (!locale_is_utf8()) return;
    int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    while (more-- > 0 && next_of_key(b)) {}
}

// One key without echo and without waiting for Enter, as function 08h
// reads it: a key typed before the read is taken, as DOS takes one waiting
// in the keyboard buffer. A signal that ends or stops the run meanwhile
// gives the terminal back first (terminal.cpp).
uint8_t read_key() {
    flush_standard_output();  // the prompt is on the screen before the wait
    uint8_t key;
    termios found;
    bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &found) == 0;
    if (terminal) {
        termios raw = found;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // one key, no echo; Ctrl-C still breaks
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        take_terminal_modes(STDIN_FILENO, found, raw);
    }
    ssize_t n;
    do n = ::read(STDIN_FILENO, &key, 1);
    while (n < 0 && errno == EINTR);
    if (terminal && n == 1) drop_rest_of_key(key);  // its first byte is the key
    if (terminal) give_back_terminal_modes();
    return n == 1 ? key : end_of_file_mark;  // read past the end of input
}

}  // namespace

bool console_int21(const DosRequest& in, DosReply& out) {
    switch (in.ah) {
    case dos_character_output: {
        uint8_t ch = low_byte(in.dx);
        write_standard_output(&ch, 1);
        out.ax = make_word(in.ah, ch);
        return true;
    }
    case dos_read_key:
        out.ax = make_word(in.ah, read_key());
        return true;
    case dos_break_state:
        if (in.al == break_state_set) break_checking = low_byte(in.dx) ? 1 : 0;
        if (in.al == break_state_get) out.dx = make_word(high_byte(in.dx), break_checking);
        return true;
    case dos_exit: {
        int code = finish_standard_output(in.al);
        workstation_finish();
        std::exit(code);  // the exit gives the terminal back
    }
    }
    return false;
}
