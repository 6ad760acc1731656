// The Linux machine's sizes, for each program to size itself by: large
// reads, a register's word. Its conventions stand in
// platform_conventions.h, its vectors in vector_code.h.
#pragma once
#include <stdint.h>

constexpr uint16_t disk_read_size = 32768;  // large reads, where DOS reads a few sectors
// A read lands on an address a multiple of this where the reader can put
// it so: Linux copies to a cache line's start a fifth faster.
constexpr uint16_t input_alignment = 64;
// The widest word the machine works on at once: a register.
using machine_word = uint64_t;
// What a run holds of the workstation file: twice the largest a run
// starts on (largest_workstation_file), as much again for what the runs
// under way add to it; workstation_file.cpp holds the two to that.
constexpr uint32_t netsim_text_size = 2u << 20;
