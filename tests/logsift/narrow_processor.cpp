// The whole test program runs on a processor without the wider vectors:
// logsift's reader then takes SSE2's, whatever the host has.
#include "fake_processor.h"

namespace {

[[maybe_unused]] const bool narrow = (fake::limit_vectors(fake::Vectors::narrow), true);

}  // namespace
