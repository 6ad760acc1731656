// The resident NETSIM as a later one finds it (one unit with netsim_main.cpp,
// which alone includes it).
#pragma once

#include "dos_request.h"
#include "far.h"
#include "resident.h"

static bool free_block(uint16_t segment) { return !dos_memory_request(dos_free_memory, segment, 0).carry; }

static uint16_t offset_of(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// The resident NETSIM: its segment, and a copy of its record. false when
// none answers the install check.
struct Found {
    uint16_t segment;
    ResidentRecord record;
};

static bool find(Found& found) {
    uint32_t at = find_resident();
    if (!at) return false;
    found.segment = static_cast<uint16_t>(at >> 16);
    far_copy(data_segment(), offset_of(&found.record), found.segment, static_cast<uint16_t>(at),
             sizeof found.record);
    for (uint8_t i = 0; i < sizeof found.record.signature; ++i)
        if (found.record.signature[i] != netsim_resident.signature[i]) return false;
    return found.record.state_size == sizeof(Workstation);
}
