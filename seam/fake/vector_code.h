// The scripted fake has DOS's facts: no vectors either.
#pragma once

#include "../dos/vector_code.h"
