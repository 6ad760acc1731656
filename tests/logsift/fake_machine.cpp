/*
 * Plays DOS for the program under test, so that a test can script its answers and afterwards see
 * what was asked. A test installs a Setup, which resets the fake and hooks in the function that
 * answers DOS requests by their number in AH. Files, handles and failures are answered from the
 * Setup, while date, time and version go to the simulator with the Setup's clock. What the program
 * does is gathered in a State that the test reads after the run. Positions and counts last until
 * the next install, so each test needs its own.
 */
#include "fake_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

#include "dos_codes.h"
#include "netsim.h"

namespace machine {
namespace {

// current is what the test asked for and stays as it is during a run; now is what has happened
// since. Some of now also steers later answers: the read position, the number of reads and writes,
// and the output so far.
Setup current;
State now;

// The PC's DOS (its date, time and version) is the simulator's, with the
// setup's clock frozen in the workstation.
Workstation workstation;

// Memory the fake does not provide reads as 0, and writes to it are dropped.
uint8_t peek(uint16_t segment, uint16_t offset) {
    uint8_t* p = fake::memory(segment, offset, 1);
    return p ? *p : 0;
}
void poke(uint16_t segment, uint16_t offset, uint8_t value) {
    if (uint8_t* p = fake::memory(segment, offset, 1)) *p = value;
}
void setup_clock(PcClock& clock) { clock = workstation.pc_clock; }
const NetsimHost host = {peek, poke, setup_clock, false};

// Writes the clock as workstation text for the simulator's own parser, for instance "pc_clock =
// 1995-03-14 17:02:41.00". With the version line that makes 53 characters, so the 96 suffice. A
// clock the parser refuses fails the test but does not stop it.
void describe_workstation(const Setup& setup) {
    char text[96];
    int length = std::snprintf(text, sizeof text, "dos_version = 5.00\npc_clock = %04u-%02u-%02u %02u:%02u:%02u.%02u\n",
                               setup.year, setup.month, setup.day, setup.hour, setup.minute, setup.second,
                               setup.hundredths);
    NetsimError error;
    if (!netsim_parse(text, static_cast<uint16_t>(length), workstation, error))
        ADD_FAILURE() << "the setup's clock: " << error.what;
}

// DOS's way of refusing a call: carry set and the code in AX.
void fail(DosReply& out, uint16_t code) {
    out.ax = code;
    out.carry = 1;
}

// Reads a name up to its NUL, or to the end of the memory provided, looking up each byte
// separately.
std::string name_at(uint16_t segment, uint16_t offset) {
    std::string name;
    for (uint16_t i = 0;; ++i) {
        uint8_t* p = fake::memory(segment, static_cast<uint16_t>(offset + i), 1);
        if (!p || *p == 0) return name;
        name += static_cast<char>(*p);
    }
}

void answer(const DosRequest& in, DosReply& out) {
    const Log& log = current.log;
    switch (in.ah) {
    case dos_character_output:
        if (low_byte(in.dx) == 0x07) ++now.bells;
        return;
    case dos_get_date: case dos_get_time: case dos_get_version: {
        bool changed;
        netsim_answer(workstation, host, in, out, changed);
        return;
    }
    case dos_break_state:
        // Only DL carries the state; DH goes back as it came.
        if (in.al == break_state_get) out.dx = make_word(high_byte(in.dx), now.break_state);
        if (in.al == break_state_set) now.break_state = low_byte(in.dx);
        return;
    case dos_open:
        // Noted before any failure is considered, so refused opens are listed too.
        now.opened.push_back(name_at(in.ds, in.dx));
        now.open_modes.push_back(in.al);
        if (log.open_critical) {
            fake::strike_critical_error(log.open_critical);
            return fail(out, dos_fail_on_critical_error);
        }
        if (!log.present) return fail(out, log.open_error);
        out.ax = log_handle;
        return;
    case dos_close:
        now.closed.push_back(in.bx);
        return;
    case dos_read: {
        if (in.bx != log_handle) return fail(out, dos_invalid_handle);
        // The reads made so far number this one, so the first is 0.
        int number = static_cast<int>(now.read_sizes.size());
        now.read_sizes.push_back(in.cx);
        if (number == log.failing_read) {
            if (log.read_critical) fake::strike_critical_error(log.read_critical);
            return fail(out, log.read_critical ? dos_fail_on_critical_error : log.read_error);
        }
        // Past the last byte n is 0 and the call succeeds with AX = 0, which is how DOS tells the
        // end of a file.
        size_t n = std::min<size_t>(in.cx, log.bytes.size() - now.position);
        if (n) {
            // Asks for room for the full count, even when fewer bytes are left to copy.
            uint8_t* buffer = fake::memory(in.ds, in.dx, in.cx);
            if (!buffer) return fail(out, dos_access_denied);
            std::memcpy(buffer, log.bytes.data() + now.position, n);
        }
        now.position += n;
        out.ax = static_cast<uint16_t>(n);
        return;
    }
    case dos_write: {
        uint8_t* bytes = fake::memory(in.ds, in.dx, in.cx);
        if (!bytes && in.cx) return fail(out, dos_access_denied);
        std::string text(reinterpret_cast<const char*>(bytes), in.cx);
        // Standard error comes before the scripted failures and the disk limit, so neither touches
        // it.
        if (in.bx == standard_error) {
            now.err += text;
            return;
        }
        if (in.bx != standard_output) return fail(out, dos_invalid_handle);
        if (now.writes++ == current.failing_write) {
            fake::strike_critical_error(current.write_critical);
            return fail(out, dos_fail_on_critical_error);
        }
        // With room for 100 bytes and 90 written, a write of 25 is cut to 10 and AX says 10, with
        // no carry: only the count tells of the full disk. The output never exceeds the room, so
        // the subtraction cannot wrap. A negative room means no limit.
        if (current.disk_room >= 0)  // a full disk takes what room is left
            text.resize(std::min(text.size(), static_cast<size_t>(current.disk_room) - now.out.size()));
        now.out += text;
        out.ax = static_cast<uint16_t>(text.size());
        return;
    }
    case dos_ioctl:
        if (in.al == ioctl_set_device_info) {
            now.raw_mode.push_back(in.dx);
            return;
        }
        if (in.bx == standard_output) out.dx = current.console_output ? device_info_console : device_info_file_on_c;
        else if (in.bx == standard_input) out.dx = device_info_console;
        else if (in.bx == log_handle) out.dx = log.device ? device_info_character : device_info_file_on_c;
        else return fail(out, dos_invalid_handle);
        out.ax = out.dx;
        return;
    case dos_extended_error:
        out.ax = log.extended_error;
        return;
    case dos_commit_file:
        // Counted even when the commit then fails.
        if (in.bx == standard_output) ++now.commits;
        if (current.commit_critical) {
            fake::strike_critical_error(current.commit_critical);
            return fail(out, dos_fail_on_critical_error);
        }
        if (current.commit_error) return fail(out, current.commit_error);
        return;
    }
}

}  // namespace

void install(const Setup& setup) {
    fake::reset();
    current = setup;
    describe_workstation(setup);
    now = State{};
    // Must follow the line above, which would wipe it.
    now.break_state = setup.break_state;
    fake::set_handler(answer);
}

// Refers to the live record, which the next install empties.
State& state() { return now; }
const Setup& setup() { return current; }

std::vector<uint8_t> functions() {
    std::vector<uint8_t> ah;
    for (const fake::Call& c : fake::calls()) ah.push_back(c.in.ah);
    return ah;
}

}  // namespace machine
