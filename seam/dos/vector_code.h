// No vector registers on DOS: no compare is wider than the word's, and no
// code is compiled for wider vectors.
#pragma once

#include "platform_limits.h"  // machine_word

using byte_vector = machine_word;
using wide_byte_vector = machine_word;
using widest_byte_vector = machine_word;
#define wide_vector_code_begin
#define widest_vector_code_begin
#define vector_code_end
inline bool wide_vectors_work() { return false; }
inline bool widest_vectors_work() { return false; }
