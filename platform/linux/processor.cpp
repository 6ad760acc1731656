// The processor's features that program code built with the Linux
// machine's facts chooses its code by.
#include "vector_code.h"

bool wide_vectors_work() { return __builtin_cpu_supports("avx2"); }
bool widest_vectors_work() { return wide_vectors_work() && __builtin_cpu_supports("avx512bw"); }
