/*
 * Writes one message to standard error, as glyphs on a terminal and byte for byte elsewhere.
 */
#include "standard_error.h"

#include <unistd.h>

#include "glyphs.h"
#include "terminal.h"

const char* program_name;

void tell_on_standard_error(const std::string& text) {
    // No line end is added: text must bring its own.
    std::string line = program_name && *program_name ? std::string(program_name) + ": " : "";
    line += text;
    std::string shown;
    if (isatty(STDERR_FILENO)) append_for_terminal(shown, reinterpret_cast<const uint8_t*>(line.data()), line.size());
    else shown = line;
    int error;
    write_out(STDERR_FILENO, shown.data(), shown.size(), error);
}
