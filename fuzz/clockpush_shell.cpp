// Fuzz target: a whole run of clockpush against a shell whose every answer
// comes from the input: each AL, each byte of each reply buffer, E7h's seven
// bytes, the DOS clock and version, the key read and the input test before
// it. Whatever the shell says, the program must stay inside its buffers (the
// sanitizers and the fake's buffer map watch that), ask for nothing but its
// own services, send a set only when the clocks differ and then the PC's
// clock as DOS last gave it, and end with one of its exit codes.
//
// Input layout:
//   byte 0   the command line: one of a table of option words, or from E0h
//            on that many bytes (low 5 bits) of the input as it stands
//   rest     the shell's and DOS's answers, taken in the order asked; zero
//            bytes once the input runs out
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos_codes.h"
#include "fake_dos.h"
#include "records.h"
#include "requests.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "clockpush_shell: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

const char* const option_words[] = {
    "", "/i", "/b", "/I", "/B", "/ib", "/bi", "/BI", "x", "/x", "/i /b", "\"/i\"", " /b ", "\t/i",
    "/ix", "ab/", "/iib",
};
constexpr size_t option_word_count = sizeof option_words / sizeof option_words[0];

// The answers, in the order the program asks for them.
const uint8_t* source;
size_t source_left;

uint8_t next_byte() {
    if (source_left == 0) return 0;
    --source_left;
    return *source++;
}
uint16_t next_word() {
    uint8_t low = next_byte();
    return make_word(next_byte(), low);
}

void set_al(DosReply& out, uint8_t al) { out.ax = make_word(high_byte(out.ax), al); }

// What the run saw.
struct Seen {
    std::string out;
    uint16_t date_cx, date_dx;  // the latest answers of 2Ah and 2Ch
    uint16_t time_cx, time_dx;
    uint8_t server_clock[7];    // the latest E7h answer
};
Seen seen;

// A buffer that a request names: it must lie inside one that the program
// handed out, as long as it says.
uint8_t* buffer(uint16_t segment, uint16_t offset, uint16_t size, const char* what) {
    uint8_t* p = fake::memory(segment, offset, size);
    if (!p) fail(what);
    return p;
}

uint16_t length_word(const uint8_t* p) { return make_word(p[1], p[0]); }

void check_set_packet(const uint8_t* packet) {
    check(length_word(packet) == 7, "a set packet of another length");
    const uint8_t pc[6] = {static_cast<uint8_t>(seen.date_cx % 100), high_byte(seen.date_dx),
                           low_byte(seen.date_dx), high_byte(seen.time_cx), low_byte(seen.time_cx),
                           high_byte(seen.time_dx)};
    check(std::memcmp(packet + 3, pc, 6) == 0, "the set carries another clock than the PC's last");
    check(std::memcmp(packet + 3, seen.server_clock, 6) != 0, "a set although the clocks agree");
}

void answer_e3(const DosRequest& in, DosReply& out) {
    uint8_t* request = buffer(in.ds, in.si, 2, "E3h: no request packet at DS:SI");
    uint16_t request_length = length_word(request);
    request = buffer(in.ds, in.si, static_cast<uint16_t>(2 + request_length),
                     "E3h: the request packet is shorter than its length word");
    check(request_length >= 1, "E3h: a request packet without a subfunction");
    uint8_t* reply = buffer(in.es, in.di, 2, "E3h: no reply buffer at ES:DI");
    uint16_t reply_length = length_word(reply);
    reply = buffer(in.es, in.di, static_cast<uint16_t>(2 + reply_length),
                   "E3h: the reply buffer is shorter than its length word");
    switch (request[2]) {
    case bindery_access_level: case server_information: case console_privileges: break;
    case set_server_date_time: check_set_packet(request); break;
    default: fail("E3h: a subfunction that clockpush does not use");
    }
    for (uint16_t i = 0; i < reply_length; ++i) reply[2 + i] = next_byte();
    set_al(out, next_byte());
}

void answer(const DosRequest& in, DosReply& out) {
    switch (in.ah) {
    case dos_write: {
        check(in.bx == standard_output, "a write to another handle than standard output");
        const uint8_t* bytes = buffer(in.ds, in.dx, in.cx, "a write from a buffer shorter than its count");
        seen.out.append(reinterpret_cast<const char*>(bytes), in.cx);
        out.ax = in.cx;
        return;
    }
    case dos_get_date:
        out.cx = seen.date_cx = next_word();
        out.dx = seen.date_dx = next_word();
        set_al(out, next_byte());
        return;
    case dos_get_time:
        out.cx = seen.time_cx = next_word();
        out.dx = seen.time_dx = next_word();
        return;
    case dos_get_version:
        check(in.al == version_flag_in_bh, "DOS version asked with another AL");
        out.ax = next_word();
        return;
    case dos_read_key:
        set_al(out, next_byte());
        return;
    case dos_ioctl:  // before the key read: is standard input a file that has run out
        check(in.bx == standard_input, "device information asked of another handle than standard input");
        check(in.al == ioctl_get_device_info || in.al == ioctl_input_status,
              "an IOCTL subfunction that clockpush does not use");
        if (in.al == ioctl_get_device_info) out.dx = next_word();
        else set_al(out, next_byte());
        out.carry = next_byte() & 1;
        return;
    case shell_connection:
        check(in.al == preferred_connection, "F0h with another subfunction than the preferred connection");
        set_al(out, next_byte());
        return;
    case shell_server_clock: {
        uint8_t* clock = buffer(in.ds, in.dx, 7, "E7h: no 7-byte buffer at DS:DX");
        for (uint8_t& b : seen.server_clock) b = next_byte();
        std::memcpy(clock, seen.server_clock, 7);
        set_al(out, next_byte());
        return;
    }
    case shell_packet_request:
        answer_e3(in, out);
        return;
    default:
        fail("a DOS function that clockpush does not use");
    }
}

// Every record as at the start of a run.
void start() {
    fake::reset();
    clear_records();
    seen = Seen{};
    fake::set_handler(answer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string tail;
    size_t at = 1;
    if (data[0] >= 0xE0) {
        size_t n = data[0] & 31;
        if (n > size - at) n = size - at;
        tail.assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
    } else {
        tail = option_words[data[0] % option_word_count];
    }
    source = data + at;
    source_left = size - at;

    start();
    int code = fake::run_main(tail);
    check(code >= 0 && code <= 4, "an exit code that clockpush does not have");
    const std::vector<fake::Call>& calls = fake::calls();
    check(!calls.empty() && calls.back().in.ah == dos_exit && calls.back().in.al == code,
          "the run did not end with function 4Ch and its code");
    if (tail == "/i" || tail == "/I") check(seen.out.empty(), "output in the invisible mode");
    return 0;
}
