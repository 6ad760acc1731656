// logsift's own sizes, each chosen by what the platform is like.
#pragma once
#include <stdint.h>

#include "platform_conventions.h"  // buffered_output
#include "platform_limits.h"

// Bytes that each read of a disk file asks for (a device's asks for 1):
// logsift's own, as the platform reads.
constexpr uint16_t input_block_size = disk_read_size;

// read_line raises 5 beyond this; the error's words are built from it.
#define LINE_MAX_LENGTH 32766
constexpr uint16_t line_max_length = LINE_MAX_LENGTH;

// Room for the kept line and the line being read, whose lengths may add up
// to this many bytes (read_line raises 14 beyond it). The same on every
// build, so that a log gives the same output and the same error everywhere:
// what a .COM file's one segment can hold beside its code, the input block
// and a stack of a few KiB.
constexpr uint16_t string_storage_size = 40000;

// Bytes for standard output gathered into one write request. On DOS a
// request per byte, as DOS programs of its kind write (a device or a full
// disk sees each byte as it is printed); where the platform gathers the
// output anyway, a few KiB per request save the calls.
constexpr uint16_t output_block_size = buffered_output ? 4096 : 1;
