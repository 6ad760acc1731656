// The scripted fake behaves as DOS does (its conventions too).
#pragma once

#include "../dos/platform_conventions.h"
