// The scan of the file server's error log for changes of the network time.
#pragma once

#include "text.h"

// The one rule of what the scan lists: a line that begins with 1.1.110.
bool is_time_change(Text line);

// Prints the header, every time change with the line before it, and their
// number.
[[noreturn]] void scan_log();
