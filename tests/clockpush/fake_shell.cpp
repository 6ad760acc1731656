/*
 * Answers the DOS requests of a program under test: start() hands each request of the fake
 * platform to FakeShell::answer(), which handles writes, input status and key reads itself and
 * passes the other functions to the simulator in netsim.h. The simulator works on ws and touches
 * the program's memory through peek and poke. Poke's notes in the file-wide set written, emptied
 * before each simulator call, tell which reply bytes still need the marker. Apart from writes,
 * each request ends in the log, from which names() and shell_requests() are built.
 */
#include "fake_shell.h"

#include <cstdio>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "dos_codes.h"
#include "records.h"
#include "requests.h"
#include "scenarios.h"

namespace clockpush_test {
namespace {

std::string hex_name(uint8_t ah) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", ah);
    return text;
}

// Copies the bytes, so a log entry keeps them when the program reuses its buffer. A buffer the
// fake does not know fails the test and gives an empty vector, which callers must allow for.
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
    // The length word is low byte first and does not count itself: 05 00 gives 2 + 5 = 7 bytes.
    return bytes_at(segment, offset, static_cast<uint16_t>(2 + head[0] + head[1] * 256));
}

void set_al(DosReply& out, uint8_t al) { out.ax = make_word(high_byte(out.ax), al); }

bool is_shell_function(uint8_t ah) {
    return ah == shell_packet_request || ah == shell_server_clock || ah == shell_connection;
}

// The simulator reaches the program's memory only through the buffers the
// program handed out; what it writes is noted, so that the rest of a reply
// can take the marker.
std::set<uint32_t> written;

// The key is the segment:offset pair, not the linear address: 1234:0010 becomes 12340010h. The
// same byte reached through another segment would count as a different one.
uint32_t address(uint16_t segment, uint16_t offset) { return static_cast<uint32_t>(segment) << 16 | offset; }

// The zero after a failure lets the simulator finish its answer, as the failure does not stop the
// test.
uint8_t peek(uint16_t segment, uint16_t offset) {
    const uint8_t* p = fake::memory(segment, offset, 1);
    if (!p) ADD_FAILURE() << "the workstation reads outside the program's buffers";
    return p ? *p : 0;
}

void poke(uint16_t segment, uint16_t offset, uint8_t value) {
    uint8_t* p = fake::memory(segment, offset, 1);
    if (!p) {
        ADD_FAILURE() << "the workstation writes outside the program's buffers";
        return;
    }
    *p = value;
    written.insert(address(segment, offset));
}

void no_host_clock(PcClock& now) {
    ADD_FAILURE() << "the fake's PC has no clock of its own: its workstation gives pc_clock";
    now = PcClock{1995, 3, 14, 2, 9, 5, 9, 0};
}

const NetsimHost host = {peek, poke, no_host_clock, false};

// Every byte of an E3h reply buffer that the shell's answer left alone.
void mark_unwritten_reply(const DosRequest& in, uint16_t length) {
    // Starts at 2 to keep the length word; length does not count it, so a length of 4 covers
    // offsets 2 to 5.
    for (uint16_t i = 2; i < 2 + length; ++i) {
        uint16_t offset = static_cast<uint16_t>(in.di + i);
        if (written.count(address(in.es, offset))) continue;
        if (uint8_t* p = fake::memory(in.es, offset, 1)) *p = marker;
    }
}

}  // namespace

std::string default_workstation() {
    return clockpush_scenarios::fs1("server_clock_bytes = 95 3 14 9 5 7 2\n");
}

FakeShell::FakeShell() : FakeShell(default_workstation()) {}

// A text that does not parse fails the test but does not end it, so the constructor still returns.
FakeShell::FakeShell(const std::string& workstation) {
    NetsimError error{};
    if (!netsim_parse(workstation.data(), static_cast<uint16_t>(workstation.size()), ws, error))
        ADD_FAILURE() << "workstation line " << error.line << ": " << error.what;
}

// The weekday is taken as given, not worked out from the date, so the caller must keep the two in
// step.
void FakeShell::set_date(const DosDate& date) {
    ws.pc_clock.year = date.year;
    ws.pc_clock.month = date.month;
    ws.pc_clock.day = date.day;
    ws.pc_clock.weekday = date.weekday;
}

void FakeShell::set_time(const DosTime& time) {
    ws.pc_clock.hour = time.hour;
    ws.pc_clock.minute = time.minute;
    ws.pc_clock.second = time.second;
    ws.pc_clock.hundredths = time.hundredths;
}

uint8_t* FakeShell::clock() {
    EXPECT_EQ(ws.clock_kind, server_clock_raw) << "the server's clock is no longer given as bytes";
    return ws.server_clock_bytes;
}

void FakeShell::set_server_name(const std::string& bytes) {
    // Zeroed first, so that a shorter name leaves nothing of the longer one before it.
    std::memset(ws.server_name, 0, sizeof ws.server_name);
    std::memcpy(ws.server_name, bytes.data(), std::min(bytes.size(), sizeof ws.server_name));
}

void FakeShell::set_info_counts(uint16_t max, uint16_t in_use) {
    ws.max_connections = max;
    ws.connections_in_use = in_use;
}

void FakeShell::answer(const DosRequest& in, DosReply& out) {
    ShellCall call{hex_name(in.ah), in, {}, {}, {}};
    switch (in.ah) {
    case dos_write: {
        std::vector<uint8_t> bytes = bytes_at(in.ds, in.dx, in.cx);
        if (in.bx == standard_error) this->err.append(bytes.begin(), bytes.end());
        if (in.bx != standard_output) return;
        // Tested before the room, so a failing device takes nothing and leaves out_room as it was.
        if (out_fails) {
            out.ax = dos_access_denied;
            out.carry = 1;
            return;
        }
        // With room for 10, a write of 16 stores 10 bytes and answers 10 in AX with carry left
        // alone; the next write answers 0. A negative out_room skips both steps.
        if (out_room >= 0 && static_cast<long>(bytes.size()) > out_room) bytes.resize(static_cast<size_t>(out_room));
        if (out_room >= 0) out_room -= static_cast<long>(bytes.size());
        this->out.append(bytes.begin(), bytes.end());
        out.ax = static_cast<uint16_t>(bytes.size());
        return;  // writes are not logged: the output shows them
    }
    case dos_ioctl:
        call.name = "44:" + hex_name(in.al);
        if (in.bx == standard_input && in.al == ioctl_get_device_info)
            out.dx = keys_from_file ? device_info_file_on_c : device_info_console;
        // Looks at keys alone: keys_later must not show as ready before a read has begun to wait.
        if (in.bx == standard_input && in.al == ioctl_input_status)
            set_al(out, keys.empty() ? 0x00 : 0xFF);
        break;
    case dos_read_key:
        // The swap leaves keys_later empty, so its keys are typed once; after them a read answers
        // the end mark.
        if (keys.empty() && !keys_from_file) keys.swap(keys_later);  // the read waits for them
        set_al(out, keys.empty() ? end_of_file_mark : static_cast<uint8_t>(keys[0]));
        if (!keys.empty()) keys.erase(0, 1);
        break;
    default: {
        uint16_t reply_length = 0;
        if (in.ah == shell_packet_request) {
            // Both buffers are copied before the simulator runs, since it may overwrite the reply.
            call.request = packet_at(in.ds, in.si);
            call.reply_preset = packet_at(in.es, in.di);
            // The length the program offered, kept because the answer may change the length word.
            // The size test keeps an unreadable buffer, an empty vector, from wrapping below zero.
            reply_length = static_cast<uint16_t>(call.reply_preset.size() >= 2 ? call.reply_preset.size() - 2 : 0);
            // The byte after the length word tells E3h requests apart: 46h there gives "E3:46".
            call.name = "E3:" + hex_name(call.request.size() > 2 ? call.request[2] : 0);
        }
        if (in.ah == shell_server_clock) call.name = "E7";
        if (in.ah == shell_connection) call.name = "F0:" + hex_name(in.al);
        written.clear();
        bool changed = false;
        if (netsim_answer(ws, host, in, out, changed)) {
            if (in.ah == shell_packet_request) mark_unwritten_reply(in, reply_length);
        } else {
            // With no shell loaded, an unanswered shell request is expected and just gets AL 0;
            // any other unanswered function fails the test.
            if (!is_shell_function(in.ah))
                ADD_FAILURE() << "unexpected INT 21h function " << call.name;
            else if (ws.shell_loaded)
                ADD_FAILURE() << "a shell request that the workstation does not answer: " << call.name;
            set_al(out, 0);  // as DOS answers a function that nobody handles
        }
        // Comes after the workstation's answer, so only AL is replaced: whatever the request did
        // to ws stands. Key reads and input status never get here.
        auto forced = forced_al.find(call.name);
        if (forced != forced_al.end()) set_al(out, forced->second);
        // Read last, so that the logged reply has the markers in it.
        if (in.ah == shell_packet_request) call.reply = packet_at(in.es, in.di);
    }
    }
    log.push_back(call);
}

std::vector<std::string> FakeShell::names() const {
    std::vector<std::string> result;
    for (const ShellCall& c : log) result.push_back(c.name);
    return result;
}

std::string FakeShell::shell_requests() const {
    std::string result;
    for (const ShellCall& c : log) {
        if (!is_shell_function(c.regs.ah)) continue;
        if (!result.empty()) result += ' ';
        result += c.name;
    }
    return result;
}

// The buffer is shared by all calls, but the returned string is a copy of its first n bytes, so a
// later call does not disturb it.
std::string FakeShell::state() const {
    static char text[netsim_text_size];
    uint32_t n = 0;
    EXPECT_TRUE(netsim_format(ws, text, sizeof text, n)) << "the workstation's state does not fit its file";
    return std::string(text, n);
}

// The handler holds a reference, so shell must outlive the run. Its ws, keys, forced_al and output
// limits are kept: a second start goes on from the workstation as the first run left it.
void start(FakeShell& shell) {
    fake::reset();
    shell.log.clear();
    shell.out.clear();
    shell.err.clear();
    clear_records();
    fake::set_handler([&shell](const DosRequest& in, DosReply& out) { shell.answer(in, out); });
}

// Expects bare LF: a CR already there is kept and a second one added.
std::string dos_lines(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

}  // namespace clockpush_test
