/*
 * Calls run under the narrow vector limit, then under each wider one the processor has.
 */
#include "vector_widths.h"

#include "fake_processor.h"

void for_each_vector_width(void (*run)()) {
    fake::limit_vectors(fake::Vectors::narrow);
    run();
    fake::limit_vectors(fake::Vectors::wide);
    // The limit is already changed here, even when run is skipped.
    if (fake::has_wide_vectors()) run();
    fake::limit_vectors(fake::Vectors::widest);
    if (fake::has_widest_vectors()) run();
}
