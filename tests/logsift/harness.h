// Running pieces of logsift on the fake machine: the run is started as the
// program starts it, a trap records the error that ends it.
#pragma once
#include <cstring>
#include <functional>
#include <string>

#include "errors.h"
#include "fake_machine.h"
#include "run_start_end.h"
#include "sizes.h"
#include "single.h"
#include "text.h"

namespace harness {

struct Outcome {
    int code;      // exit code of function 4Ch
    int error;     // the error the trap received, 0 when none
};

inline int& trapped_error() {
    static int error;
    return error;
}

inline void recording_trap() {
    trapped_error() = error_code();
    end_run(exit_failed);
}

// Runs body after start_run with recording_trap set; a body that returns
// ends the run with exit_done.
inline Outcome run(const std::function<void()>& body) {
    trapped_error() = 0;
    int code = fake::run_program([&] {
        start_run();
        set_error_trap(recording_trap);
        body();
        end_run(exit_done);
        return -1;
    });
    return Outcome{code, trapped_error()};
}

inline std::string str(Text t) { return std::string(reinterpret_cast<const char*>(t.bytes), t.length); }

inline Single single_of(float f) {
    Single s;
    std::memcpy(&s.bits, &f, sizeof s.bits);
    return s;
}

inline float float_of(Single s) {
    float f;
    std::memcpy(&f, &s.bits, sizeof f);
    return f;
}

}  // namespace harness
