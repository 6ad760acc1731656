// Answering a request as the workstation does: the DOS date, time and
// version that the file sets, and the shell's services when one is loaded.
#include "calendar.h"
#include "dos_codes.h"
#include "file_text.h"
#include "netsim.h"

using namespace netsim;

namespace {

constexpr uint8_t no_console_rights = 0xC6;  // what the server answers a user without them

uint16_t peek_word(const NetsimHost& host, uint16_t segment, uint16_t offset) {
    return make_word(host.peek(segment, static_cast<uint16_t>(offset + 1)), host.peek(segment, offset));
}

void set_al(DosReply& out, uint8_t al) { out.ax = make_word(high_byte(out.ax), al); }

void note_request(Workstation& ws, ShellRequestCode code) {
    list_request(ws, code);
    ws.changed |= bit(key_requests);
}

PcClock pc_now(const Workstation& ws, const NetsimHost& host) {
    if (given(ws, key_pc_clock)) return ws.pc_clock;
    PcClock now{};
    host.pc_clock(now);
    return now;
}

// The bytes after the reply buffer's length word at ES:DI, no more of them
// than the caller said it can take.
void fill_reply(const NetsimHost& host, const DosRequest& in, const uint8_t* bytes, uint16_t count) {
    uint16_t room = peek_word(host, in.es, in.di);
    for (uint16_t i = 0; i < count && i < room; ++i)
        host.poke(in.es, static_cast<uint16_t>(in.di + 2 + i), bytes[i]);
}

void answer_access_level(const Workstation& ws, const NetsimHost& host, const DosRequest& in,
                         DosReply& out) {
    set_al(out, ws.access_result);
    if (ws.access_result != 0) return;
    uint32_t id = ws.object_id;
    const uint8_t reply[5] = {ws.access_level, static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                              static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    fill_reply(host, in, reply, sizeof reply);
}

void answer_server_info(const Workstation& ws, const NetsimHost& host, const DosRequest& in,
                        DosReply& out) {
    set_al(out, ws.server_info_result);
    if (ws.server_info_result != 0) return;
    uint8_t reply[netsim_name_size + 6];  // name, version, subversion, the two counts
    bool ended = false;
    for (uint8_t i = 0; i < netsim_name_size; ++i) {
        ended = ended || ws.server_name[i] == 0;
        reply[i] = ended ? 0 : static_cast<uint8_t>(ws.server_name[i]);
    }
    uint8_t* p = reply + netsim_name_size;
    *p++ = ws.version;
    *p++ = ws.subversion;
    *p++ = high_byte(ws.max_connections);
    *p++ = low_byte(ws.max_connections);
    *p++ = high_byte(ws.connections_in_use);
    *p++ = low_byte(ws.connections_in_use);
    fill_reply(host, in, reply, sizeof reply);
}

uint8_t set_verdict(const Workstation& ws) {
    if (!ws.set_result_auto) return ws.set_result;
    return ws.console_operator ? 0 : no_console_rights;
}

// The server takes the date and time of an accepted set (bytes 3-8 of the
// packet at DS:SI), its two-digit year the one within 50 years of the PC's
// clock. Values that make no date leave its clock as it was.
void take_clock(Workstation& ws, const NetsimHost& host, const DosRequest& in) {
    uint8_t sent[6];
    for (uint8_t i = 0; i < 6; ++i) sent[i] = host.peek(in.ds, static_cast<uint16_t>(in.si + 3 + i));
    if (sent[0] > 99) return;
    PcClock now = pc_now(ws, host);
    PcClock c{};
    c.year = year_near(sent[0], now.year);
    if (!valid_date(c.year, sent[1], sent[2]) || sent[3] > 23 || sent[4] > 59 || sent[5] > 59) return;
    c.month = sent[1];
    c.day = sent[2];
    c.weekday = weekday_of(c.year, c.month, c.day);
    c.hour = sent[3];
    c.minute = sent[4];
    c.second = sent[5];

    if (ws.clock_kind == server_clock_running) {
        // Within 50 years of the PC's clock the offset always reaches.
        if (!seconds_between(now, c, ws.server_offset)) return;
        ws.changed |= bit(key_server_offset);
        return;
    }
    if (c.year < first_year || c.year > last_year) return;  // no year that server_clock takes
    if (ws.clock_kind == server_clock_raw && given(ws, key_server_clock_bytes)) {
        // The raw bytes' line now holds the clock.
        ws.given = (ws.given & ~bit(key_server_clock_bytes)) | bit(key_server_clock);
        ws.line_start[key_server_clock] = ws.line_start[key_server_clock_bytes];
    }
    ws.clock_kind = server_clock_frozen;
    ws.server_clock = c;
    ws.changed |= bit(key_server_clock);
}

void answer_set_clock(Workstation& ws, const NetsimHost& host, const DosRequest& in, DosReply& out) {
    uint8_t verdict = set_verdict(ws);
    set_al(out, verdict);
    if (ws.sets != 0xFFFFFFFFu) ++ws.sets;  // the count stops at its largest, never starts again from 0
    uint32_t count = 2 + static_cast<uint32_t>(peek_word(host, in.ds, in.si));
    if (count > netsim_last_set_size) count = netsim_last_set_size;
    for (uint8_t i = 0; i < count; ++i) ws.last_set[i] = host.peek(in.ds, static_cast<uint16_t>(in.si + i));
    ws.last_set_length = static_cast<uint8_t>(count);
    ws.changed |= bit(key_sets) | bit(key_last_set);
    if (verdict == 0) take_clock(ws, host, in);
}

void answer_server_clock(const Workstation& ws, const NetsimHost& host, const DosRequest& in) {
    PcClock c = ws.server_clock;
    if (ws.clock_kind == server_clock_running) {
        c = pc_now(ws, host);
        move_clock(c, ws.server_offset);
    }
    const uint8_t fields[7] = {static_cast<uint8_t>(c.year % 100), c.month, c.day, c.hour, c.minute, c.second,
                               c.weekday};
    const uint8_t* bytes = ws.clock_kind == server_clock_raw ? ws.server_clock_bytes : fields;
    for (uint8_t i = 0; i < 7; ++i) host.poke(in.ds, static_cast<uint16_t>(in.dx + i), bytes[i]);
}

bool answer_e3(Workstation& ws, const NetsimHost& host, const DosRequest& in, DosReply& out) {
    switch (host.peek(in.ds, static_cast<uint16_t>(in.si + 2))) {
    case bindery_access_level:
        answer_access_level(ws, host, in, out);
        note_request(ws, request_access_level);
        return true;
    case server_information:
        answer_server_info(ws, host, in, out);
        note_request(ws, request_server_info);
        return true;
    case console_privileges:
        set_al(out, ws.console_operator ? 0 : no_console_rights);
        note_request(ws, request_console_rights);
        return true;
    case set_server_date_time:
        answer_set_clock(ws, host, in, out);
        note_request(ws, request_set_clock);
        return true;
    }
    return false;  // a service this shell does not offer
}

bool answer_e7(Workstation& ws, const NetsimHost& host, const DosRequest& in, DosReply&) {
    answer_server_clock(ws, host, in);
    note_request(ws, request_server_clock);
    return true;
}

bool answer_f0(Workstation& ws, const NetsimHost&, const DosRequest& in, DosReply& out) {
    if (in.al != preferred_connection) return false;
    set_al(out, ws.connection_id);
    note_request(ws, request_connection_id);
    return true;
}

bool answer_date(Workstation& ws, const NetsimHost& host, const DosRequest&, DosReply& out) {
    if (!given(ws, key_pc_clock) && !host.no_dos) return false;
    PcClock now = pc_now(ws, host);
    out.cx = now.year;
    out.dx = make_word(now.month, now.day);
    set_al(out, now.weekday);
    return true;
}

bool answer_time(Workstation& ws, const NetsimHost& host, const DosRequest&, DosReply& out) {
    if (!given(ws, key_pc_clock) && !host.no_dos) return false;
    PcClock now = pc_now(ws, host);
    out.cx = make_word(now.hour, now.minute);
    out.dx = make_word(now.second, now.hundredths);
    return true;
}

bool answer_version(Workstation& ws, const NetsimHost& host, const DosRequest&, DosReply& out) {
    if (!given(ws, key_dos_version) && !host.no_dos) return false;
    out.ax = make_word(ws.dos_minor, ws.dos_major);  // 5.00 when not given
    return true;
}

// The INT 21h functions the workstation answers: the one list, from which
// the map below (the hook of NETSIM.COM, the Linux personality) is made.
struct Service {
    uint8_t function;
    bool shell;  // the shell's: answered only while one is loaded
    bool (*answer)(Workstation&, const NetsimHost&, const DosRequest&, DosReply&);
};

constexpr Service services[] = {
    {dos_get_date, false, answer_date},
    {dos_get_time, false, answer_time},
    {dos_get_version, false, answer_version},
    {shell_packet_request, true, answer_e3},
    {shell_server_clock, true, answer_e7},
    {shell_connection, true, answer_f0},
};

constexpr NetsimFunctionMap map_of_services() {
    NetsimFunctionMap map{};
    for (const Service& s : services) map.bits[s.function >> 3] |= static_cast<uint8_t>(1u << (s.function & 7));
    return map;
}

const Service* service_of(uint8_t function) {
    for (const Service& s : services)
        if (s.function == function) return &s;
    return nullptr;
}

}  // namespace

extern "C" const NetsimFunctionMap netsim_function_map = map_of_services();

bool netsim_shell_function(uint8_t function) {
    const Service* s = service_of(function);
    return s && s->shell;
}

bool netsim_answer(Workstation& ws, const NetsimHost& host, const DosRequest& in, DosReply& out,
                   bool& changed) {
    changed = false;
    const Service* service = service_of(in.ah);
    if (!service || (service->shell && !ws.shell_loaded)) return false;
    bool answered = service->answer(ws, host, in, out);
    changed = answered && service->shell;  // a shell request answered is listed; DOS's change nothing
    return answered;
}
