// The whole test program runs on a processor without the wide vectors:
// logsift's reader then takes the narrow ones, whatever the host has.
#include "fake_processor.h"

namespace {

[[maybe_unused]] const bool narrow = (fake::take_wide_vectors_away(true), true);

}  // namespace
