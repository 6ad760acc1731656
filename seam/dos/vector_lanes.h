// No vector registers on DOS (platform_limits.h): nothing is asked of
// their lanes, and the chunk pass is not compiled.
#pragma once
