// The scripted fake behaves as the real DOS build does, so unit tests see
// DOS's block size, line ends and requests.
#pragma once
#include <stdint.h>

constexpr uint16_t input_block_size = 512;
constexpr char line_end[] = "\r\n";
constexpr uint16_t line_end_length = 2;
constexpr uint16_t string_storage_size = 65532;  // as on Linux: two of the longest lines fit
constexpr uint16_t output_block_size = 1;
using scan_word = uint32_t;
