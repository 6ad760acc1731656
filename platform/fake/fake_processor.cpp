#include "fake_processor.h"

#include "platform_limits.h"

namespace {

bool taken_away = false;  // set before any other static start-up may ask

}  // namespace

namespace fake {

void take_wide_vectors_away(bool away) { taken_away = away; }
bool has_wide_vectors() { return !taken_away && __builtin_cpu_supports("avx2"); }

}  // namespace fake

bool wide_vectors_work() { return fake::has_wide_vectors(); }
