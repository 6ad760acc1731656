#include "fake_shell.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "records.h"
#include "requests.h"

namespace clockpush_test {
namespace {

std::string hex_name(uint8_t ah) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", ah);
    return text;
}

std::vector<uint8_t> bytes_at(uint16_t segment, uint16_t offset, uint16_t size) {
    const uint8_t* p = fake::memory(segment, offset, size);
    if (!p) {
        ADD_FAILURE() << "no buffer of " << size << " bytes at " << std::hex << segment << ":"
                      << offset;
        return {};
    }
    return std::vector<uint8_t>(p, p + size);
}

// A packet or reply buffer of function E3h: its length word and the bytes
// it counts.
std::vector<uint8_t> packet_at(uint16_t segment, uint16_t offset) {
    std::vector<uint8_t> head = bytes_at(segment, offset, 2);
    if (head.size() != 2) return {};
    return bytes_at(segment, offset, static_cast<uint16_t>(2 + head[0] + head[1] * 256));
}

void set_al(DosReply& out, uint8_t al) { out.ax = make_word(high_byte(out.ax), al); }

}  // namespace

void FakeShell::set_info_counts(uint16_t max, uint16_t in_use) {
    count_bytes[0] = high_byte(max);
    count_bytes[1] = low_byte(max);
    count_bytes[2] = high_byte(in_use);
    count_bytes[3] = low_byte(in_use);
}

void FakeShell::answer(const DosRequest& in, DosReply& out) {
    ShellCall call{hex_name(in.ah), in, {}, {}};
    switch (in.ah) {
    case 0x40:
        if (in.bx == 1) {
            std::vector<uint8_t> bytes = bytes_at(in.ds, in.dx, in.cx);
            this->out.append(bytes.begin(), bytes.end());
            out.ax = in.cx;
        }
        return;  // writes are not logged: the output shows them
    case 0x2A:
        out.cx = date.year;
        out.dx = make_word(date.month, date.day);
        set_al(out, date.weekday);
        break;
    case 0x2C:
        out.cx = make_word(time.hour, time.minute);
        out.dx = make_word(time.second, time.hundredths);
        break;
    case 0x30:
        out.ax = make_word(dos_minor, dos_major);
        break;
    case 0x44:
        call.name = "44:" + hex_name(in.al);
        if (in.bx != 0) break;
        if (in.al == 0x00) out.dx = keys_from_file ? 0x0002 : 0x80D3;  // a file on C:, or the console
        if (in.al == 0x06) set_al(out, keys_from_file && keys.empty() ? 0x00 : 0xFF);
        break;
    case 0x08:
        set_al(out, keys.empty() ? 0x1A : static_cast<uint8_t>(keys[0]));
        if (!keys.empty()) keys.erase(0, 1);
        break;
    case 0xF0:
        call.name = "F0:" + hex_name(in.al);
        set_al(out, loaded ? connection_id : 0);
        break;
    case 0xE7: {
        call.name = "E7";
        uint8_t* buffer = fake::memory(in.ds, in.dx, 7);
        if (!buffer) ADD_FAILURE() << "E7h: no 7-byte buffer at DS:DX";
        if (loaded && buffer) {
            std::memcpy(buffer, clock, 7);
            set_al(out, clock_al);
        }
        if (!loaded) set_al(out, 0);
        break;
    }
    case 0xE3: {
        call.request = packet_at(in.ds, in.si);
        call.reply_preset = packet_at(in.es, in.di);
        uint8_t subfunction = call.request.size() > 2 ? call.request[2] : 0;
        call.name = "E3:" + hex_name(subfunction);
        if (!loaded) {
            set_al(out, 0);
            break;
        }
        uint8_t* reply = fake::memory(in.es, in.di, static_cast<uint16_t>(call.reply_preset.size()));
        switch (subfunction) {
        case 0x46:
            set_al(out, access_result);
            if (reply && call.reply_preset.size() >= 7) {
                reply[2] = access_level;
                for (int i = 0; i < 4; ++i) reply[3 + i] = static_cast<uint8_t>(object_id >> (24 - 8 * i));
            }
            break;
        case 0x11:
            set_al(out, info_result);
            if (info_result == 0 && reply && call.reply_preset.size() >= 130) {
                std::memset(reply + 2, marker, 128);  // what this shell does not fill
                std::memcpy(reply + 2, name_bytes.data(), std::min<size_t>(name_bytes.size(), 48));
                reply[50] = version;
                reply[51] = subversion;
                std::memcpy(reply + 52, count_bytes, 4);
            }
            break;
        case 0xC8:
            set_al(out, console_result);
            break;
        case 0xCA: {
            sets.push_back(call.request);
            uint8_t result = set_result >= 0 ? static_cast<uint8_t>(set_result)
                                             : (console_result == 0 ? 0 : 0xC6);
            set_al(out, result);
            if (result == 0 && call.request.size() == 9)
                std::memcpy(clock, call.request.data() + 3, 6);  // the weekday stays
            break;
        }
        default:
            ADD_FAILURE() << "unexpected E3h subfunction " << hex_name(subfunction);
        }
        break;
    }
    case 0x4C:
        break;
    default:
        ADD_FAILURE() << "unexpected INT 21h function " << hex_name(in.ah);
    }
    log.push_back(call);
}

std::vector<std::string> FakeShell::names() const {
    std::vector<std::string> result;
    for (const ShellCall& c : log) result.push_back(c.name);
    return result;
}

std::vector<std::string> FakeShell::shell_names() const {
    std::vector<std::string> result;
    for (const ShellCall& c : log)
        if (c.name[0] == 'E' || c.name[0] == 'F') result.push_back(c.name);
    return result;
}

void start(FakeShell& shell) {
    fake::reset();
    shell.log.clear();
    shell.sets.clear();
    shell.out.clear();
    clear_records();
    shell_request = ShellRequest{};
    last_reply = ShellReply{};
    fake::set_handler([&shell](const DosRequest& in, DosReply& out) { shell.answer(in, out); });
}

std::string dos_lines(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

}  // namespace clockpush_test
