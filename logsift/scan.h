// The scan of the file server's error log for changes of the network time.
#pragma once

// Prints the header, every line that begins with the time-change marker
// together with the line before it, and the number of such lines.
[[noreturn]] void scan_log();
