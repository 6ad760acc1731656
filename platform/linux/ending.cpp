/*
 * Writes out the last of standard output, then reports on standard error a loss that the program
 * has not heard of.
 */
#include "ending.h"

#include <cerrno>
#include <unistd.h>

#include "glyphs.h"
#include "lost_output.h"
#include "personality.h"
#include "standard_output.h"
#include "terminal.h"

const char* program_name;

void tell_on_standard_error(const std::string& text) {
    // Null when argc is 0, empty when argv[0] ends in a slash: the text then goes without a
    // prefix.
    std::string line = program_name && *program_name ? std::string(program_name) + ": " : "";
    line += text;
    std::string shown;
    if (isatty(STDERR_FILENO)) append_for_terminal(shown, reinterpret_cast<const uint8_t*>(line.data()), line.size());
    else shown = line;
    int error;
    write_out(STDERR_FILENO, shown.data(), shown.size(), error);
}

int finish_standard_output(int code) {
    flush_standard_output();
    // Asked only after the flush, since the bytes still held may be lost there.
    if (!standard_output_lost() || standard_output_loss_answered() || standard_output_reader_gone()) return code;
    tell_on_standard_error(std::string("standard output: ") +
                           (standard_output_lost() == ENOSPC ? DISK_FULL_TOLD : WRITE_FAULT_TOLD) + "\n");
    return code;
}
