// The chunk widths a target's program code may take: one where it is built
// with the fake's facts (no vectors), each where it has the Linux machine's
// (the narrow vectors, then the wide and the widest ones where the
// processor has them).
#pragma once

// Calls run once for each width, the reader then opening the log with it.
void for_each_vector_width(void (*run)());
