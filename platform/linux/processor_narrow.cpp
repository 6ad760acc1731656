// The processor's features, for a build that never takes the wider vectors
// (WIDE_VECTORS=OFF): the code every x86-64 runs, timed on its own.
#include "vector_code.h"

bool wide_vectors_work() { return false; }
bool widest_vectors_work() { return false; }
