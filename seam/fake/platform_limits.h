// The scripted fake is DOS as unit tests see it: DOS's block size, line
// ends, word and output, all of DOS's facts.
#pragma once

#include "../dos/platform_limits.h"
