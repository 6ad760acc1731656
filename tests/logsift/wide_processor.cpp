// The whole test program runs on a processor with AVX2 but without
// AVX-512: logsift's reader then takes AVX2's vectors where the host has
// them.
#include "fake_processor.h"

namespace {

[[maybe_unused]] const bool wide = (fake::limit_vectors(fake::Vectors::wide), true);

}  // namespace
