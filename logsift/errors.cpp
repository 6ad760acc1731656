#include "errors.h"

#include "dos_services.h"
#include "dos_codes.h"

namespace {

ErrorRoutine trap_routine;
ErrorRoutine last_resort_routine;
bool in_trap;  // set when the trap is entered; an error then is not trapped
uint16_t error_number;
ErrorPlace error_about;

}  // namespace

void clear_errors(ErrorRoutine last_resort) {
    trap_routine = nullptr;
    last_resort_routine = last_resort;
    in_trap = false;
    error_number = error_none;
    error_about = place_input;
}

void set_error_trap(ErrorRoutine trap) { trap_routine = trap; }

uint16_t error_code() { return error_number; }
ErrorPlace error_place() { return error_about; }

void raise_error(uint8_t number, ErrorPlace place) {
    error_number = number;
    error_about = place;
    // The routine runs on top of the failed operation, which is abandoned:
    // each ends the run (function 4Ch does not come back). A trap that came
    // back would leave the error to the last resort.
    if (trap_routine && !in_trap) {
        in_trap = true;
        trap_routine();
    }
    last_resort_routine();
    for (;;) {
    }
}

uint8_t critical_error_number(uint16_t kind) {
    switch (low_byte(kind)) {
    case critical_write_protected:
    case critical_sharing_violation:
    case critical_lock_violation: return error_sharing;
    case critical_unknown_unit: return error_bad_unit;
    case critical_out_of_paper: return error_out_of_paper;
    case critical_write_fault: return error_write_fault;
    case critical_not_ready:
        return (kind & critical_error_on_device) ? error_device_not_ready : error_drive_not_ready;
    case critical_unknown_media: return error_unknown_media;
    default: return error_device_io;
    }
}

void raise_critical_error(ErrorPlace place) {
    uint16_t kind = take_critical_error();
    if (kind & critical_error_struck) raise_error(critical_error_number(kind), place);
}

const char* error_words(uint16_t number) {
#define LOGSIFT_ERROR_MEANING(name, number, words) {error_##name, words},
    static const struct {
        uint8_t number;
        const char* words;
    } meanings[] = {LOGSIFT_ERRORS(LOGSIFT_ERROR_MEANING)};
#undef LOGSIFT_ERROR_MEANING
    for (const auto& meaning : meanings)
        if (meaning.number == number) return meaning.words;
    return "failed";
}
