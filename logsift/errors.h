// The run's numbered errors, what they mean, and the one error trap.
#pragma once
#include <stdint.h>

#include "dos_codes.h"  // the DOS codes that decide an error number

enum ErrorNumber : uint8_t {
    error_none = 0,
    error_line_too_long = 5,          // a line longer than 32,766 bytes
    error_out_of_string_space = 14,   // no room in the string storage for the line
    error_device_not_ready = 24,      // drive not ready, on a character device
    error_write_fault = 25,
    error_out_of_paper = 27,
    error_bad_channel = 52,           // reading a channel that is not open
    error_file_not_found = 53,        // the open refused for any reason but 3 and 5
    error_channel_open = 55,          // opening a channel that is already open
    error_device_io = 57,             // any other critical error; a device read failed
    error_disk_full = 61,             // a write took fewer bytes than it was given
    error_past_end = 62,              // read_line with no data left
    error_bad_unit = 68,
    error_sharing = 70,               // sharing or lock violation, write-protected disk
    error_drive_not_ready = 71,
    error_unknown_media = 72,
    error_access_denied = 75,
    error_path_not_found = 76,
};

// What an error was about, for the line that tells it.
enum ErrorPlace : uint8_t {
    place_input,   // the input file
    place_output,  // standard output
};

// A routine that takes a raised error; it ends the run and never comes back.
using ErrorRoutine = void (*)();

// No trap, nothing raised. last_resort takes every error that no trap
// takes: one raised with no trap set, or inside the trap.
void clear_errors(ErrorRoutine last_resort);

// From now on an error hands control to trap.
void set_error_trap(ErrorRoutine trap);

// Inside the trap or the last resort: the error that entered it, and what
// it was about.
uint16_t error_code();
ErrorPlace error_place();

// Stores number and place and hands control to the trap (the last resort
// when no trap takes it). The failed operation is abandoned: control never
// comes back here.
[[noreturn]] void raise_error(uint8_t number, ErrorPlace place);

// The error for a critical error answered by the run's own handler (kind as
// take_critical_error gives it).
uint8_t critical_error_number(uint16_t kind);

// After a failed request: the critical error that struck during it, if any,
// is raised. Returns when none struck.
void raise_critical_error(ErrorPlace place);

// What the error means, in a few plain words.
const char* error_words(uint16_t number);
