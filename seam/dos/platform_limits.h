// The real DOS machine's sizes, for each program to size itself by. Its
// conventions stand in platform_conventions.h, its vectors (none) in
// vector_code.h.
#pragma once
#include <stdint.h>

constexpr uint16_t disk_read_size = 512;  // a disk file is read in requests of this size
// A read lands anywhere: DOS copies a byte at a time.
constexpr uint16_t input_alignment = 1;
// The widest word the machine works on at once: the 386's 32-bit
// registers, in real mode too.
using machine_word = uint32_t;
// The workstation file that NETSIM.COM holds, in its one segment.
constexpr uint32_t netsim_text_size = 8192;
