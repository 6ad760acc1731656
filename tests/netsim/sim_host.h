// A small machine behind NetsimHost for the simulator's tests: memory kept
// per segment, so that a request read or written through the wrong segment
// register shows up, and a PC clock that the test sets.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dos_codes.h"
#include "netsim.h"

namespace sim {

constexpr uint16_t data_seg = 0x2000;   // DS of the requests
constexpr uint16_t extra_seg = 0x3000;  // ES of the reply buffers
constexpr uint8_t canary = 0xF6;        // what untouched memory holds

struct Machine {
    std::map<uint16_t, std::vector<uint8_t>> memory;
    PcClock clock{1995, 3, 14, 2, 9, 5, 9, 0};
    int clock_reads = 0;

    std::vector<uint8_t>& segment(uint16_t seg);
    void store(uint16_t seg, uint16_t offset, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> load(uint16_t seg, uint16_t offset, uint16_t count);
};

// The machine the host calls reach; reset() gives a fresh one.
Machine& machine();
void reset();
const NetsimHost& host();

// Parses text, failing the test on an error.
void parse(const std::string& text, Workstation& ws);

// Registers as DOS hands them back before anyone answers.
DosReply untouched(const DosRequest& in);

// An E3h request: packet at DS:0100h, reply buffer at ES:0200h.
constexpr uint16_t packet_at = 0x0100;
constexpr uint16_t reply_at = 0x0200;
DosRequest e3_request(const std::vector<uint8_t>& packet, const std::vector<uint8_t>& reply);

// Sends one request; answered says whether the simulator took it.
struct Outcome {
    bool answered;
    bool changed;
    DosReply out;
};
Outcome send(Workstation& ws, const DosRequest& in);

std::string format(const Workstation& ws);

}  // namespace sim
