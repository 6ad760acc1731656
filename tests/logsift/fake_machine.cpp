#include "fake_machine.h"

#include <algorithm>
#include <cstring>

namespace machine {
namespace {

Setup current;
State now;

void fail(DosReply& out, uint16_t code) {
    out.ax = code;
    out.carry = 1;
}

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
    case 0x02:
        if (low_byte(in.dx) == 0x07) ++now.bells;
        return;
    case 0x2A:
        out.cx = current.year;
        out.dx = make_word(current.month, current.day);
        return;
    case 0x2C:
        out.cx = make_word(current.hour, current.minute);
        out.dx = make_word(current.second, current.hundredths);
        return;
    case 0x33:
        if (in.al == 0x00) out.dx = make_word(high_byte(in.dx), now.break_state);
        if (in.al == 0x01) now.break_state = low_byte(in.dx);
        return;
    case 0x3D:
        now.opened.push_back(name_at(in.ds, in.dx));
        now.open_modes.push_back(in.al);
        if (log.open_critical) {
            fake::strike_critical_error(log.open_critical);
            return fail(out, 83);
        }
        if (!log.present) return fail(out, log.open_error);
        out.ax = log_handle;
        return;
    case 0x3E:
        now.closed.push_back(in.bx);
        return;
    case 0x3F: {
        if (in.bx != log_handle) return fail(out, 6);
        int number = static_cast<int>(now.read_sizes.size());
        now.read_sizes.push_back(in.cx);
        if (number == log.failing_read) {
            if (log.read_critical) fake::strike_critical_error(log.read_critical);
            return fail(out, log.read_critical ? 83 : log.read_error);
        }
        size_t n = std::min<size_t>(in.cx, log.bytes.size() - now.position);
        if (n) {
            uint8_t* buffer = fake::memory(in.ds, in.dx, in.cx);
            if (!buffer) return fail(out, 5);
            std::memcpy(buffer, log.bytes.data() + now.position, n);
        }
        now.position += n;
        out.ax = static_cast<uint16_t>(n);
        return;
    }
    case 0x40: {
        uint8_t* bytes = fake::memory(in.ds, in.dx, in.cx);
        if (!bytes && in.cx) return fail(out, 5);
        std::string text(reinterpret_cast<const char*>(bytes), in.cx);
        if (in.bx == 2) {
            now.err += text;
            return;
        }
        if (in.bx != 1) return fail(out, 6);
        if (now.writes++ == current.failing_write) {
            fake::strike_critical_error(current.write_critical);
            return fail(out, 83);
        }
        if (current.disk_room >= 0)  // a full disk takes what room is left
            text.resize(std::min(text.size(), static_cast<size_t>(current.disk_room) - now.out.size()));
        now.out += text;
        out.ax = static_cast<uint16_t>(text.size());
        return;
    }
    case 0x44:
        if (in.al == 0x01) {
            now.raw_mode.push_back(in.dx);
            return;
        }
        if (in.bx == 1) out.dx = current.console_output ? 0x80D3 : 0x0002;
        else if (in.bx == 0) out.dx = 0x80D3;
        else if (in.bx == log_handle) out.dx = log.device ? 0x80C0 : 0x0002;
        else return fail(out, 6);
        out.ax = out.dx;
        return;
    case 0x59:
        out.ax = log.extended_error;
        return;
    case 0x68:
        if (in.bx == 1) ++now.commits;
        if (current.commit_critical) {
            fake::strike_critical_error(current.commit_critical);
            return fail(out, 83);
        }
        if (current.commit_error) return fail(out, current.commit_error);
        return;
    }
}

}  // namespace

void install(const Setup& setup) {
    fake::reset();
    current = setup;
    now = State{};
    now.break_state = setup.break_state;
    fake::set_handler(answer);
}

State& state() { return now; }
const Setup& setup() { return current; }

std::vector<uint8_t> functions() {
    std::vector<uint8_t> ah;
    for (const fake::Call& c : fake::calls()) ah.push_back(c.in.ah);
    return ah;
}

}  // namespace machine
