// The scripted fake is DOS as unit tests see it: DOS's block size, line
// ends and word.
#pragma once
#include <stdint.h>

constexpr uint16_t input_block_size = 512;
constexpr char line_end[] = "\r\n";
constexpr uint16_t line_end_length = 2;
using machine_word = uint32_t;
using byte_vector = machine_word;
using wide_byte_vector = machine_word;
#define wide_vector_code
inline bool wide_vectors_work() { return false; }
constexpr bool buffered_output = false;
constexpr uint32_t netsim_text_size = 8192;  // as NETSIM.COM holds it
constexpr bool screen_follows_window = false;
