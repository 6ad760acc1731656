/*
 * Plays the PC around the netsim code for the tests. One shared Machine keeps memory by segment
 * and the clock, and the_host gives netsim_answer the functions that reach them. A test calls
 * reset, builds a request with e3_request, which also puts the packet and reply buffer in memory,
 * and passes it to send for the registers that come back. Memory, clock and clock_reads last until
 * the next reset.
 */
#include "sim_host.h"

#include <gtest/gtest.h>

namespace sim {

namespace {
Machine the_machine;

uint8_t peek(uint16_t seg, uint16_t offset) { return the_machine.segment(seg)[offset]; }
void poke(uint16_t seg, uint16_t offset, uint8_t value) { the_machine.segment(seg)[offset] = value; }
void pc_clock(PcClock& now) {
    ++the_machine.clock_reads;
    now = the_machine.clock;
}
const NetsimHost the_host{peek, poke, pc_clock, false};
}  // namespace

std::vector<uint8_t>& Machine::segment(uint16_t seg) {
    auto& bytes = memory[seg];
    // A segment is made in full at first use, 64K of canary bytes, so a byte never written can be
    // recognised.
    if (bytes.empty()) bytes.assign(0x10000, canary);
    return bytes;
}

void Machine::store(uint16_t seg, uint16_t offset, const std::vector<uint8_t>& bytes) {
    auto& mem = segment(seg);
    // The offset wraps within the segment as on the PC: after FFFFh comes 0.
    for (size_t i = 0; i < bytes.size(); ++i) mem[static_cast<uint16_t>(offset + i)] = bytes[i];
}

std::vector<uint8_t> Machine::load(uint16_t seg, uint16_t offset, uint16_t count) {
    auto& mem = segment(seg);
    std::vector<uint8_t> bytes;
    for (uint16_t i = 0; i < count; ++i) bytes.push_back(mem[static_cast<uint16_t>(offset + i)]);
    return bytes;
}

Machine& machine() { return the_machine; }
void reset() { the_machine = Machine{}; }
const NetsimHost& host() { return the_host; }

void parse(const std::string& text, Workstation& ws) {
    NetsimError error;
    // ASSERT_TRUE returns only from this function; the caller goes on.
    ASSERT_TRUE(netsim_parse(text.data(), static_cast<uint32_t>(text.size()), ws, error))
        << "line " << error.line << ": " << error.what;
}

DosReply untouched(const DosRequest& in) {
    return DosReply{make_word(in.ah, in.al), in.bx, in.cx, in.dx, in.si, in.di, 0, in.es};
}

DosRequest e3_request(const std::vector<uint8_t>& packet, const std::vector<uint8_t>& reply) {
    the_machine.store(data_seg, packet_at, packet);
    the_machine.store(extra_seg, reply_at, reply);
    DosRequest in{};
    in.ah = shell_packet_request;
    in.al = 0x5A;  // not used by the service: must come back as it was unless answered
    in.bx = 0x1111;
    in.cx = 0x2222;
    in.dx = 0x3333;
    in.si = packet_at;
    in.di = reply_at;
    in.ds = data_seg;
    in.es = extra_seg;
    return in;
}

Outcome send(Workstation& ws, const DosRequest& in) {
    Outcome o{};
    // The reply starts as the request's own registers, so whatever the service leaves alone comes
    // back unchanged.
    o.out = untouched(in);
    o.changed = false;
    o.answered = netsim_answer(ws, the_host, in, o.out, o.changed);
    return o;
}

std::string format(const Workstation& ws) {
    static char out[netsim_text_size];
    uint32_t n = 0;
    EXPECT_TRUE(netsim_format(ws, out, sizeof out, n)) << "the state did not fit";
    return std::string(out, n);
}

}  // namespace sim
