#include "fake_processor.h"

#include "vector_code.h"

namespace {

fake::Vectors limit = fake::Vectors::widest;  // set before any other static start-up may ask

}  // namespace

namespace fake {

void limit_vectors(Vectors widest) { limit = widest; }
bool has_wide_vectors() { return limit >= Vectors::wide && __builtin_cpu_supports("avx2"); }
bool has_widest_vectors() {
    return limit >= Vectors::widest && has_wide_vectors() && __builtin_cpu_supports("avx512bw");
}

}  // namespace fake

bool wide_vectors_work() { return fake::has_wide_vectors(); }
bool widest_vectors_work() { return fake::has_widest_vectors(); }
