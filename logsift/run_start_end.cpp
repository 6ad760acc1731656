#include "run_start_end.h"

#include "input_file.h"
#include "lost_output.h"  // how the error line ends
#include "output.h"
#include "dos_request.h"
#include "text.h"

namespace {

uint8_t saved_break_state;

struct Line {
    char bytes[160];
    uint16_t length;
    void put(char c) {
        // Bytes past the 160th are dropped without notice, so length never exceeds the buffer and
        // an overlong message loses its end.
        if (length < sizeof bytes) bytes[length++] = c;
    }
    void put_text(const char* s) {
        while (*s) put(*s++);
    }
    void put_text(Text t) {
        for (uint16_t i = 0; i < t.length; ++i) put(static_cast<char>(t.bytes[i]));
    }
    // Digits come out lowest first and are put in reverse: 407 gives 7, 0, 4, then "407". Five
    // places hold 65535, the largest value; 0 still gives one digit.
    void put_number(uint16_t n) {
        char digits[5];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n);
        while (count) put(digits[--count]);
    }
};

}  // namespace

void start_run() {
    clear_errors(end_run_for_error);
    forget_files();
    choose_route();
    saved_break_state = low_byte(dos_request(dos_break_state, break_state_get, 0, 0, 0).dx);
    dos_request(dos_break_state, break_state_set, 0, 0, 0);  // no Ctrl-Break check at every DOS request
    take_over_vectors();
}

void end_run(uint8_t exit_code) {
    flush_output();
    commit_output();
    close_files();
    dos_request(dos_break_state, break_state_set, 0, 0, saved_break_state);
    give_back_vectors();
    dos_request(dos_exit, exit_code, 0, 0, 0);
    for (;;) {
    }
}

namespace {

Line error_line;

// "logsift: NAME: WORDS (error N)", NAME and the number only when there
// are; after what waits for standard output.
void report(Text name, const char* words, uint16_t number) {
    flush_output();  // what was printed comes before the line
    Line& line = error_line;
    line.length = 0;
    line.put_text("logsift: ");
    if (name.length) {
        line.put_text(name);
        line.put_text(": ");
    }
    line.put_text(words);
    if (number) {
        line.put_text(ERROR_NUMBER_OPENING);
        line.put_number(number);
        line.put(ERROR_NUMBER_CLOSING[0]);
    }
    for (uint16_t i = 0; i < line_end_length; ++i) line.put(line_end[i]);
    dos_request(dos_write, 0, standard_error, line.length, line.bytes, line.length);  // nothing is left to tell a failure to
    take_critical_error();
}

}  // namespace

void report_error(uint16_t number, ErrorPlace place) {
    report(place == place_output ? literal("standard output") : input_file_name(), error_words(number), number);
}

void report_about_input(const char* words) { report(input_file_name(), words, 0); }

void end_run_for_error() {
    // Reported before end_run, whose flush and commit can raise an error of their own.
    report_error(error_code(), error_place());
    end_run(exit_failed);
}
