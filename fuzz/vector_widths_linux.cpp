#include "vector_widths.h"

#include "fake_processor.h"

void for_each_vector_width(void (*run)()) {
    fake::take_wide_vectors_away(true);
    run();
    fake::take_wide_vectors_away(false);
    if (fake::has_wide_vectors()) run();
}
