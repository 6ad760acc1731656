/*
 * Makes a single pass: run is called once, with no vector limit set.
 */
#include "vector_widths.h"

void for_each_vector_width(void (*run)()) { run(); }
