// The simulated workstation on Linux: the file named by NETSIM, read at the
// start and again, under its lock, for every shell request, which the file
// then records. Unset: DOS 5.00, the host's clock, no shell.
#include "workstation.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/time.h>
#include <unistd.h>

#include "dos_codes.h"
#include "host/buffers.h"
#include "netsim.h"
#include "personality.h"
#include "ending.h"
#include "terminal.h"
#include "workstation_file.h"

namespace {

Workstation ws;
bool have_file;
std::string file_name;
bool shell_asked_without_file;

void host_clock(PcClock& now) {
    timeval tv;
    gettimeofday(&tv, nullptr);
    std::tm t;
    localtime_r(&tv.tv_sec, &t);
    now.year = static_cast<uint16_t>(t.tm_year + 1900);
    now.month = static_cast<uint8_t>(t.tm_mon + 1);
    now.day = static_cast<uint8_t>(t.tm_mday);
    now.weekday = static_cast<uint8_t>(t.tm_wday);
    now.hour = static_cast<uint8_t>(t.tm_hour);
    now.minute = static_cast<uint8_t>(t.tm_min);
    now.second = static_cast<uint8_t>(t.tm_sec > 59 ? 59 : t.tm_sec);  // a leap second is no DOS time
    now.hundredths = static_cast<uint8_t>(tv.tv_usec / 10000);
}

// Memory that a request names lies in the buffers handed out by
// buffer_offset; anything else reads as zero and takes no writes.
uint8_t peek(uint16_t segment, uint16_t offset) {
    const uint8_t* p = host_buffer(segment, offset, 1);
    return p ? *p : 0;
}

void poke(uint16_t segment, uint16_t offset, uint8_t value) {
    if (uint8_t* p = host_buffer(segment, offset, 1)) *p = value;
}

const NetsimHost host = {peek, poke, host_clock, true};

// A shell request changes the file: the lock is held from the fresh read to
// the rewrite, so that runs at the same time take turns and every request
// counts.
bool shell_transaction(const DosRequest& in, DosReply& out) {
    HeldWorkstationFile file = hold_workstation_file(file_name, FileUse::change, ws);
    bool changed = false;
    bool answered = netsim_answer(ws, host, in, out, changed);
    if (changed) write_workstation_file(file, ws);
    let_go_workstation_file(file);
    return answered;
}

}  // namespace

void workstation_start() {
    const char* name = std::getenv("NETSIM");
    have_file = name != nullptr;
    file_name = name ? name : "";
    NetsimError error;
    netsim_parse("", 0, ws, error);  // the defaults
    if (have_file) {
        HeldWorkstationFile file = hold_workstation_file(file_name, FileUse::read, ws);
        let_go_workstation_file(file);
    }
}

void workstation_finish() {
    if (!shell_asked_without_file) return;
    before_standard_error();
    tell_on_standard_error("no NetWare shell on Linux: set NETSIM to a workstation file to simulate one (see clockpush(1))\n");
}

bool workstation_int21(const DosRequest& in, DosReply& out) {
    if (!netsim_serves(in.ah)) return false;
    if (netsim_shell_function(in.ah)) {
        if (!have_file) shell_asked_without_file = true;
        if (ws.shell_loaded && shell_transaction(in, out)) return true;
        out.ax = make_word(high_byte(out.ax), 0);  // as DOS answers a function nobody handles
        return true;
    }
    bool changed = false;
    netsim_answer(ws, host, in, out, changed);  // the host's clock and DOS 5.00 where the file sets none
    return true;
}
