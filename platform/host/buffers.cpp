/*
 * Turns pointers into 16-bit offsets and back: host_buffer_offset records each buffer as a range
 * in a ring of slots, and host_buffer searches them. No bytes are copied, so an offset works only
 * while its buffer lives and its slot has not been reused.
 */
#include "buffers.h"

#include "dos_services.h"

namespace {

struct Range {
    uint8_t* base;
    uint32_t start, length;  // within the pretend segment
};

constexpr uint32_t first_offset = 0x0100;  // as in a .COM file
constexpr int slot_count = 16;

Range ranges[slot_count];
int next_slot;
uint32_t next_offset = first_offset;

bool overlaps(const Range& r, uint32_t start, uint32_t length) {
    return r.length != 0 && r.start < start + length && start < r.start + r.length;
}

}  // namespace

uint16_t host_buffer_offset(const void* buffer, uint16_t size) {
    uint32_t length = size ? size : 1;
    // A range never crosses the segment's end: 32 bytes at 0xFFF0 would reach 0x10010, so they go
    // to 0x0100 instead.
    if (next_offset + length > 0x10000) next_offset = first_offset;
    // A range handed out again drops the old buffers it covers.
    for (Range& r : ranges)
        if (overlaps(r, next_offset, length)) r.length = 0;
    Range& slot = ranges[next_slot];
    next_slot = (next_slot + 1) % slot_count;
    slot = Range{static_cast<uint8_t*>(const_cast<void*>(buffer)), next_offset, length};
    next_offset += length;
    return static_cast<uint16_t>(slot.start);
}

uint8_t* host_buffer(uint16_t segment, uint16_t offset, uint16_t size) {
    if (segment != host_data_segment) return nullptr;
    uint32_t length = size ? size : 1;
    // One range must hold the whole request; two neighbouring ranges are not joined.
    for (const Range& r : ranges)
        if (r.length != 0 && offset >= r.start && offset + length <= r.start + r.length)
            return r.base + (offset - r.start);
    return nullptr;
}

uint16_t data_segment() { return host_data_segment; }

uint16_t buffer_offset(const void* buffer, uint16_t size) {
    return host_buffer_offset(buffer, size);
}
