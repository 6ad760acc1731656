// The run's numbered errors, what they mean, and the one error trap.
#pragma once
#include <stdint.h>

#include "dos_codes.h"    // the DOS codes that decide an error number
#include "lost_output.h"  // the rows of the two losses of standard output
#include "sizes.h"        // the line's limit that error 5 names

// A size's number as words, for the table's rows.
#define LOGSIFT_WORDS_OF(number) #number
#define LOGSIFT_NUMBER_WORDS(number) LOGSIFT_WORDS_OF(number)

// Every error of the run: its name, its number (as the error line shows
// it) and what it means there, in one table.
#define LOGSIFT_ERRORS(E)                                                                    \
    E(line_too_long, 5, "line longer than " LOGSIFT_NUMBER_WORDS(LINE_MAX_LENGTH) " bytes")  \
    E(out_of_string_space, 14, "line too long for the string storage")                       \
    E(device_not_ready, 24, "device not ready")           /* a character device's not-ready */ \
    LOST_OUTPUT_WRITE_FAULT(E)                                                               \
    E(out_of_paper, 27, "printer out of paper")                                              \
    E(bad_channel, 52, "file not open")                   /* reading a channel not open */  \
    E(file_not_found, 53, "file not found")               /* an open refused but by 3, 5 */ \
    E(channel_open, 55, "file already open")              /* opening an open channel */     \
    E(device_io, 57, "device or network failure")         /* any other critical error */    \
    LOST_OUTPUT_DISK_FULL(E)                                                                 \
    E(past_end, 62, "input past end of file")             /* read_line with no data left */ \
    E(bad_unit, 68, "drive or device unavailable")                                           \
    E(sharing, 70, "sharing or lock violation")           /* or a write-protected disk */   \
    E(drive_not_ready, 71, "drive not ready")                                                \
    E(unknown_media, 72, "unrecognised disk")                                                \
    E(access_denied, 75, "access denied")                                                    \
    E(path_not_found, 76, "path not found")

#define LOGSIFT_ERROR_NAME(name, number, words) error_##name = number,
enum ErrorNumber : uint8_t {
    error_none = 0,
    LOGSIFT_ERRORS(LOGSIFT_ERROR_NAME)
};
#undef LOGSIFT_ERROR_NAME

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

// What the error means, in a few plain words; "failed" for a number that
// the table has not.
const char* error_words(uint16_t number);
