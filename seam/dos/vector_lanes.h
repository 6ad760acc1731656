// No vector registers on DOS (vector_code.h): nothing is asked of their
// lanes, and the chunk pass is not compiled.
#pragma once
