// The scripted fake is DOS as unit tests see it: DOS's block size and
// word, all of DOS's sizes.
#pragma once

#include "../dos/platform_limits.h"
