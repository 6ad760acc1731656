// The processor of the scripted fake, for program code built with the Linux
// machine's facts: it has the wider vectors where the host has them, unless
// a test limits it, so that the code for a processor without them runs on
// any host.
#pragma once

namespace fake {

// The widest vectors the fake processor may have: none wider than SSE2's,
// AVX2's, or AVX-512's too; at most what the host has.
enum class Vectors { narrow, wide, widest };
void limit_vectors(Vectors widest);
// What wide_vectors_work and widest_vectors_work answer now.
bool has_wide_vectors();
bool has_widest_vectors();

}  // namespace fake
