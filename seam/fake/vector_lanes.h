// The scripted fake has DOS's facts: no vector lanes either.
#pragma once

#include "../dos/vector_lanes.h"
