// Console and process services of the Linux DOS personality: character
// output, the key read without echo, the Ctrl-Break state and the exit.
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

#include "personality.h"

namespace {

constexpr uint8_t end_of_input_key = 0x1A;  // what a key read past the end of input gives

uint8_t break_checking;  // function 33h only keeps it: Linux has no Ctrl-Break

// The terminal as found, while a key read has it in raw mode.
termios saved_terminal;
volatile sig_atomic_t terminal_raw;

void restore_terminal() {
    if (terminal_raw) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
        terminal_raw = 0;
    }
}

void set_raw() {
    termios raw = saved_terminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // one key, no echo; Ctrl-C still breaks
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    terminal_raw = 1;
}

// A signal that ends or stops the run while the terminal is raw gives the
// terminal back first, then takes its ordinary course.
void on_signal(int sig) {
    bool was_raw = terminal_raw;
    restore_terminal();
    if (sig == SIGTSTP) {
        signal(SIGTSTP, SIG_DFL);
        raise(SIGTSTP);
        signal(SIGTSTP, on_signal);  // continued: back to the key read
        if (was_raw) set_raw();
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

uint8_t read_key() {
    flush_standard_output();  // the prompt is on the screen before the wait
    bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_terminal) == 0;
    if (terminal) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) signal(sig, on_signal);
        set_raw();
    }
    unsigned char key;
    ssize_t n;
    do n = ::read(STDIN_FILENO, &key, 1);
    while (n < 0 && errno == EINTR);
    if (terminal) restore_terminal();
    return n == 1 ? key : end_of_input_key;
}

}  // namespace

bool console_int21(const DosRequest& in, DosReply& out) {
    switch (in.ah) {
    case 0x02: {  // character output
        uint8_t ch = low_byte(in.dx);
        write_standard_output(&ch, 1);
        out.ax = make_word(in.ah, ch);
        return true;
    }
    case 0x08:  // key without echo
        out.ax = make_word(in.ah, read_key());
        return true;
    case 0x33:  // Ctrl-Break checking: AL 0 get, 1 set
        if (in.al == 0x01) break_checking = low_byte(in.dx) ? 1 : 0;
        if (in.al == 0x00) out.dx = make_word(high_byte(in.dx), break_checking);
        return true;
    case 0x4C: {  // end the process
        int code = finish_standard_output(in.al);
        restore_terminal();
        std::exit(code);
    }
    }
    return false;
}
