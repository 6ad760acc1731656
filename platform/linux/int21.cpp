// The Linux DOS personality: INT 21h answered over POSIX.
#include <csignal>

#include "personality.h"
#include "workstation.h"

void dos_int21(const DosRequest& in, DosReply& out) {
    // DOS hands back every register it does not answer in.
    out = DosReply{make_word(in.ah, in.al), in.bx, in.cx, in.dx, in.si, in.di, 0, in.es};
    if (workstation_int21(in, out) || files_int21(in, out) || console_int21(in, out)) return;
    out.ax = make_word(in.ah, 0);  // as DOS answers a function that nobody handles
}

namespace {
uint16_t pending_critical;
}

void strike_critical_error(uint16_t kind) { pending_critical = kind; }

uint16_t take_critical_error() {
    uint16_t kind = pending_critical;
    pending_critical = 0;
    return kind;
}

// Nothing to take over: a divide error or an overflow cannot strike the way
// DOS reports them, and critical errors come from the file services.
void take_over_vectors() {}
void give_back_vectors() {}
