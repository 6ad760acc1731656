// Fuzz target: the simulated workstation's file reader and writer. Arbitrary
// bytes are read as a workstation file; a good one then answers a few
// requests drawn from the input, is written back, and the text written must
// read again into the same state and write again to the same bytes. A file
// that no request changed is written back byte for byte as it came.
//
// Input layout:
//   byte 0   how many requests follow (low 3 bits)
//   ...      14 bytes a request: the kind, a size, six bytes of a set
//            packet, six bytes of the PC's clock at that moment
//   rest     the workstation file
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos_codes.h"
#include "netsim.h"

namespace {

constexpr uint16_t data_seg = 0x2000;   // DS of the requests
constexpr uint16_t extra_seg = 0x3000;  // ES of the reply buffers
constexpr uint16_t packet_at = 0x0100;  // DS:SI, an E3h request packet
constexpr uint16_t reply_at = 0x0200;   // ES:DI, an E3h reply buffer
constexpr uint16_t clock_at = 0x0300;   // DS:DX, E7h's seven bytes
constexpr size_t request_size = 14;
constexpr uint8_t canary = 0xF6;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "netsim_file: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

// ---------------------------------------------------------------- the host

uint8_t data_memory[0x10000];
uint8_t extra_memory[0x10000];
PcClock host_now;

// Where the request in hand may write: [start, end) of one segment.
struct Window {
    uint16_t segment;
    uint32_t start, end;
};
Window writable;

uint8_t* cell(uint16_t segment, uint16_t offset) {
    if (segment == data_seg) return &data_memory[offset];
    if (segment == extra_seg) return &extra_memory[offset];
    fail("memory of a segment that no request named");
}

uint8_t peek(uint16_t segment, uint16_t offset) { return *cell(segment, offset); }

void poke(uint16_t segment, uint16_t offset, uint8_t value) {
    check(segment == writable.segment && offset >= writable.start && offset < writable.end,
          "a write outside the buffer that the request gave");
    *cell(segment, offset) = value;
}

void host_clock(PcClock& now) { now = host_now; }

const NetsimHost host = {peek, poke, host_clock, false};

bool leap(uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Any six bytes as a moment that DOS could report.
PcClock clock_from(const uint8_t* b) {
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    PcClock c{};
    c.year = static_cast<uint16_t>(1980 + b[0] % 120);
    c.month = static_cast<uint8_t>(1 + b[1] % 12);
    uint8_t in_month = c.month == 2 && leap(c.year) ? 29 : days[c.month - 1];
    c.day = static_cast<uint8_t>(1 + b[2] % in_month);
    c.hour = static_cast<uint8_t>(b[3] % 24);
    c.minute = static_cast<uint8_t>(b[4] % 60);
    c.second = static_cast<uint8_t>(b[5] % 60);
    c.hundredths = static_cast<uint8_t>(b[5] % 100);
    return c;
}

// ---------------------------------------------------------------- requests

void put_word(uint8_t* at, uint16_t value) {
    at[0] = low_byte(value);
    at[1] = high_byte(value);
}

// Sends one request as a program would and checks that the answer touched
// no register and no memory beyond what the service answers in.
void send(Workstation& ws, const uint8_t* r) {
    uint8_t kind = r[0] % 11;
    uint8_t size = r[1];
    host_now = clock_from(r + 8);
    std::memset(data_memory + packet_at, canary, 0x300);
    std::memset(extra_memory + reply_at, canary, 0x200);

    DosRequest in{};
    in.bx = 0x1111;
    in.cx = 0x2222;
    in.dx = 0x3333;
    in.si = 0x4444;
    in.di = 0x5555;
    in.ds = data_seg;
    in.es = extra_seg;
    writable = Window{0, 0, 0};
    // The four that the simulator answers, and one that it does not know.
    static const uint8_t e3_subfunctions[] = {bindery_access_level, server_information, console_privileges,
                                              set_server_date_time, 0x47};
    switch (kind) {
    case 0: in.ah = dos_get_date; break;
    case 1: in.ah = dos_get_time; break;
    case 2: in.ah = dos_get_version; break;
    case 3: case 4: case 5: case 6: case 7: {
        in.ah = shell_packet_request;
        in.si = packet_at;
        in.di = reply_at;
        uint8_t* packet = data_memory + packet_at;
        uint8_t subfunction = e3_subfunctions[kind - 3];
        put_word(packet, subfunction == set_server_date_time ? size : 1);
        packet[2] = subfunction;
        std::memcpy(packet + 3, r + 2, 6);
        put_word(extra_memory + reply_at, size);
        // Only the access level and the server information fill a reply.
        if (subfunction == bindery_access_level || subfunction == server_information)
            writable = Window{extra_seg, reply_at + 2u, reply_at + 2u + size};
        break;
    }
    case 8:
        in.ah = shell_server_clock;
        in.dx = clock_at;
        writable = Window{data_seg, clock_at, clock_at + 7u};
        break;
    case 9: in.ah = shell_connection; in.al = preferred_connection; break;
    default: in.ah = shell_connection; in.al = r[1] == preferred_connection ? 0x00 : r[1]; break;
    }

    const DosReply before{make_word(in.ah, in.al), in.bx, in.cx, in.dx, in.si, in.di, 0, in.es};
    DosReply out = before;
    bool changed = false;
    netsim_answer(ws, host, in, out, changed);
    check(out.bx == before.bx && out.si == before.si && out.di == before.di && out.es == before.es &&
              out.carry == 0,
          "an answer changed a register that no service answers in");
    if (in.ah != dos_get_date && in.ah != dos_get_time) check(out.cx == before.cx && out.dx == before.dx, "CX or DX changed");
    if (in.ah != dos_get_version) check(high_byte(out.ax) == in.ah, "AH changed");
}

// ---------------------------------------------------------------- state

bool same_clock(const PcClock& a, const PcClock& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.weekday == b.weekday &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
           a.hundredths == b.hundredths;
}

// What the file says, for the state read back from what was written.
void check_same_state(const Workstation& a, const Workstation& b) {
    check(a.dos_major == b.dos_major && a.dos_minor == b.dos_minor, "dos_version read back differs");
    check(!(a.given & (1u << key_pc_clock)) || same_clock(a.pc_clock, b.pc_clock),
          "pc_clock read back differs");
    check(a.shell_loaded == b.shell_loaded && a.connection_id == b.connection_id &&
              a.access_result == b.access_result && a.object_id == b.object_id &&
              a.access_level == b.access_level && a.server_info_result == b.server_info_result,
          "a shell answer read back differs");
    check(std::strcmp(a.server_name, b.server_name) == 0, "server_name read back differs");
    check(a.version == b.version && a.subversion == b.subversion &&
              a.max_connections == b.max_connections && a.connections_in_use == b.connections_in_use,
          "the server information read back differs");
    check(a.console_operator == b.console_operator && a.set_result_auto == b.set_result_auto &&
              (a.set_result_auto || a.set_result == b.set_result),
          "console_operator or set_result read back differs");
    check(a.clock_kind == b.clock_kind, "the kind of server clock read back differs");
    if (a.clock_kind == server_clock_frozen)
        check(same_clock(a.server_clock, b.server_clock), "server_clock read back differs");
    if (a.clock_kind == server_clock_running) check(a.server_offset == b.server_offset, "server_offset read back differs");
    if (a.clock_kind == server_clock_raw)
        check(std::memcmp(a.server_clock_bytes, b.server_clock_bytes, 7) == 0,
              "server_clock_bytes read back differs");
    check(a.sets == b.sets, "sets read back differs");
    check(a.last_set_length == b.last_set_length &&
              std::memcmp(a.last_set, b.last_set, a.last_set_length) == 0,
          "last_set read back differs");
    check(a.request_count == b.request_count &&
              std::memcmp(a.requests, b.requests, a.request_count) == 0,
          "requests read back differs");
    check(b.given == (a.given | a.changed), "the keys read back are not those written");
}

Workstation ws, again;
char written[netsim_text_size];
char rewritten[netsim_text_size];
char roomy[3 * netsim_text_size];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t count = size ? data[0] & 7 : 0;
    size_t at = 1;
    const uint8_t* requests = data + (size ? 1 : 0);
    if (size < at + count * request_size) count = size > at ? (size - at) / request_size : 0;
    at += count * request_size;
    const char* text = reinterpret_cast<const char*>(data) + (at < size ? at : size);
    size_t length = at < size ? size - at : 0;
    if (length > 0xFFFF) return 0;

    NetsimError error;
    bool good = netsim_parse(text, static_cast<uint32_t>(length), ws, error);
    check(std::memchr(error.what, 0, sizeof error.what) != nullptr, "an error text without its end");
    if (!good) {
        check(error.what[0] != 0, "a refused file without a reason");
        size_t lines = 1;
        for (size_t i = 0; i < length; ++i) lines += text[i] == '\n' || text[i] == '\r';  // at most one line each
        check(error.line <= lines, "an error on a line past the end of the file");
        return 0;
    }
    check(error.line == 0, "a good file with an error line");

    for (size_t i = 0; i < count; ++i) send(ws, requests + i * request_size);

    uint32_t n;
    if (!netsim_format(ws, written, sizeof written, n)) {
        // Only a state that no longer fits.
        uint32_t wide;
        check(ws.requests_overflowed || (netsim_format(ws, roomy, sizeof roomy, wide) && wide > sizeof written),
              "nothing written for a state that fits");
        return 0;
    }
    check(n > 0 || (length == 0 && ws.changed == 0), "an empty text for a state that holds something");
    if (ws.changed == 0)
        check(n == length && std::memcmp(written, text, n) == 0,
              "an unchanged file is not written back as it came");

    bool read_back = netsim_parse(written, n, again, error);
    if (!read_back) {
        std::fprintf(stderr, "line %u: %s\n", error.line, error.what);
        fail("the text written does not read back");
    }
    check_same_state(ws, again);
    uint32_t n2;
    check(netsim_format(again, rewritten, sizeof rewritten, n2) && n2 == n && std::memcmp(rewritten, written, n) == 0, "written again, the text differs");
    return 0;
}
