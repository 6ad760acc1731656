// The scripted fake DOS that unit tests link instead of a real platform.
// A test sets a handler that answers INT 21h requests, then runs program code
// through run_program, which returns the exit code of function 4Ch (or of the
// entry point's return).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos_services.h"

namespace fake {

struct Call {
    DosRequest in;
    DosReply out;
};

// Answers one request. out starts as DOS leaves registers: as they were
// handed in, carry clear.
using Handler = std::function<void(const DosRequest& in, DosReply& out)>;

struct Screen {
    static constexpr int max_rows = 60, max_cols = 132;
    uint16_t rows = 25, cols = 80;
    uint16_t row = 0, col = 0;  // cursor
    uint8_t cell[max_rows][max_cols];
    std::string line(int r) const;  // row r as text, all of its columns
};

// Forgets every call, handler, screen change and pending critical error.
void reset();
void set_handler(Handler handler);
const std::vector<Call>& calls();

// The bytes that a request names as segment:offset (size of them).
uint8_t* memory(uint16_t segment, uint16_t offset, uint16_t size);

Screen& screen();                       // filled with blanks by reset()
void strike_critical_error(uint16_t kind);  // the next take_critical_error answers it
bool vectors_taken();                   // take_over_vectors called, give_back not yet

// Runs body; a request for function 4Ch ends it there. Returns the code.
int run_program(const std::function<int()>& body);
// Runs program_main with the command tail.
inline int run_main(const std::string& tail) {
    return run_program([&] { return program_main(tail.data(), static_cast<uint16_t>(tail.size())); });
}

}  // namespace fake
