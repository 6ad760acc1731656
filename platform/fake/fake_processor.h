// The processor of the scripted fake, for program code built with the Linux
// machine's facts: it has the wide vectors where the host has them, unless a
// test takes them away, so that the code for a processor without them runs
// on any host.
#pragma once

namespace fake {

void take_wide_vectors_away(bool away);
// What wide_vectors_work answers now.
bool has_wide_vectors();

}  // namespace fake
