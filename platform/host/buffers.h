// Buffer addresses for the hosted builds (Linux and the fake). A 64-bit
// pointer fits no 16-bit register, so each buffer that a request names gets a
// range of a pretend data segment, and the services look it up again.
#pragma once
#include <stdint.h>

constexpr uint16_t host_data_segment = 0x1000;

// Gives buffer a range of size bytes (at least 1) and returns its offset.
uint16_t host_buffer_offset(const void* buffer, uint16_t size);

// The bytes at segment:offset, when size of them lie inside one range given
// out by host_buffer_offset; else nullptr.
uint8_t* host_buffer(uint16_t segment, uint16_t offset, uint16_t size);
