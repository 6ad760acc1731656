// The date and time of the run as the header shows them.
#pragma once
#include "text.h"

// The DOS date (function 2Ah) as month-day-year: "03-05-1996", 10 bytes.
Text date_text();

// The DOS time (function 2Ch) as hour:minute:second, rounded to the nearest
// second: "09:05:08" for 09:05:07.50, 8 bytes. The last half second of a
// day stays 23:59:59, beside the date of the day that is ending.
Text time_text();
