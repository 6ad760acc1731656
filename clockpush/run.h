// The run of clockpush: the option word, the flow from the shell test to
// the set, the printed report and the exit code.
#pragma once

#include <stdint.h>

// Exit codes of the run.
enum : uint16_t {
    exit_agreed = 0,         // the server's clock now agrees with the PC's
    exit_refused = 1,        // no console-operator rights, or the server refused the set
    exit_no_shell = 2,       // no NetWare shell answered
    exit_cancelled = 2,      // a key other than space at the warning
    exit_not_logged_in = 3,  // the shell answered, the user is not logged in
    exit_usage = 4,          // the command line was not understood
};

// One value for a conversion of print_formatted: text for %s, number for %d.
struct FormatValue {
    const char* text;
    uint16_t number;
};

// Writes format to standard output with its %s and %d conversions (flags
// '-' and '0', a width) filled from values in order; each "\n" goes out as
// the platform's line end. A value wider than its width is written whole.
void print_formatted(const char* format, const FormatValue* values, uint16_t count);
void print_text(const char* text);

// Checks the command tail. 1 when it holds no word or one accepted option
// word, and then invisible_mode and backjump_check are set from it; 0 for a
// usage error, settings untouched.
uint16_t take_options(const char* tail, uint16_t length);

// The report; each prints nothing while invisible_mode is set, but the two
// lines still read their clocks.
void print_headers();
void print_pc_line();
void print_server_line(uint16_t connection);

// The whole run; returns the code that it handed to the process exit.
uint16_t run_clockpush(const char* tail, uint16_t length);
