// Server logs for the screen tests, the folder a run works in, and what
// logsift prints for a log when its output is redirected: the text that
// the screen model lays out.
#pragma once
#include <string>

#include "support.h"

namespace screen {

// Time-change entries number first to first + count - 1, each a server
// line and the change.
std::string entries(int first, int count);

// A log whose lines carry what a terminal must never receive raw: escape
// sequences, other control bytes, bytes above 7Fh; a line of long_line
// bytes, longer than a row; a tab; the cursor controls; then the given
// number of entries.
std::string hostile_log(int matches, int long_line = 158);

// Lines that match nothing, up to at least the given size: they make
// logsift read a whole block before it shows what the block held.
std::string filler(size_t bytes);

// dir/WS.NET (the workstation) and dir/LOG; log, unless empty, becomes
// dir/LOG/SYS$LOG.ERR.
void prepare(const std::string& dir, const std::string& log);
std::string log_path(const std::string& dir);

// logsift run in dir/LOG, its output and errors redirected.
support::RunResult redirected(const std::string& dir);

// The shell words that run logsift in dir/LOG.
std::string logsift_command(const std::string& dir);

}  // namespace screen
