// The resident side of NETSIM.COM: hook.S hands each INT 21h request it
// takes to hook_answer, on the resident's own stack with DS = ES = CS.
#include "resident.h"

#include "dos_codes.h"
#include "far.h"

static_assert(offsetof(ResidentRecord, old_int21) == 0 && offsetof(ResidentRecord, old_int2f) == 4 &&
                  offsetof(FarPointer, segment) == 2,
              "hook.S jumps through the record's first two words and the next two");
static_assert(sizeof(DosRequest) == 16 && offsetof(DosRequest, es) == 14, "DosRequest as hook.S fills it");
static_assert(offsetof(DosReply, carry) == 12 && offsetof(DosReply, es) == 14, "DosReply as hook.S reads it");

Workstation workstation;

extern "C" {

ResidentRecord netsim_resident = {{0, 0}, {0, 0}, {'N', 'E', 'T', 'S', 'I', 'M', '1', 0}, sizeof(Workstation),
                                  0, 0, 0};

DosRequest hook_request;  // the caller's registers, stored by hook.S
DosReply hook_reply;      // what hook.S loads when the request is answered

bool hook_answer();
}

namespace {

// The PC's own clock, from the DOS below the hook: the hook itself is busy
// with the request that asks for it.
void dos_clock(PcClock& now) {
    ClockRegs r;
    call_old_dos(make_word(dos_get_date, 0), r);
    now.year = r.cx;
    now.month = high_byte(r.dx);
    now.day = low_byte(r.dx);
    now.weekday = low_byte(r.ax);
    call_old_dos(make_word(dos_get_time, 0), r);
    now.hour = high_byte(r.cx);
    now.minute = low_byte(r.cx);
    now.second = high_byte(r.dx);
    now.hundredths = low_byte(r.dx);
}

const NetsimHost host = {far_peek, far_poke, dos_clock, false};

char rewritten[netsim_text_size];

// Written out and read back after a change, as the Linux side rewrites its
// file: the state stays what that file would hold. One too large stays as it is.
void rewrite() {
    uint32_t length;
    NetsimError error;
    if (netsim_format(workstation, rewritten, sizeof rewritten, length)) netsim_parse(rewritten, length, workstation, error);
}

}  // namespace

bool hook_answer() {
    const DosRequest& in = hook_request;
    // FLAGS lie above IP and CS on the caller's stack.
    uint8_t flags = far_peek(caller_ss, static_cast<uint16_t>(caller_esp + 4));
    hook_reply = DosReply{make_word(in.ah, in.al), in.bx, in.cx, in.dx, in.si, in.di,
                          static_cast<uint8_t>(flags & 1), in.es};
    bool changed = false;
    bool answered = netsim_answer(workstation, host, in, hook_reply, changed);
    if (changed) rewrite();
    return answered;
}
