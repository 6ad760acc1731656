/*
 * Builds log texts and the folder they lie in, then offers logsift on that folder in two forms:
 * run directly with its result returned, or as shell words for a script. prepare comes first,
 * since both forms work in dir/LOG and name dir/WS.NET through NETSIM.
 */
#include "logs.h"

#include <cstdlib>

namespace screen {

namespace {

const char workstation[] =
    "dos_version = 6.20\n"
    "pc_clock = 1995-03-14 09:05:09.00\n";

}  // namespace

// The minute is i % 10, which keeps the stamp's width: entry 12 is stamped 09:02 but still carries
// (12).
std::string entries(int first, int count) {
    std::string log;
    for (int i = first; i < first + count; ++i) {
        log += "11-03-95 09:0" + std::to_string(i % 10) + ":00  Server FS1\r\n";
        log += "1.1.110 Network time was changed by SUPERVISOR (" + std::to_string(i) + ")\r\n";
    }
    return log;
}

std::string hostile_log(int matches, int long_line) {
    std::string log = "Severity = 0.\r\n";
    log += "1.1.110 Time changed \x1b]0;retitled\x07 and \x1b[2J\x1b[H cleared\r\n";
    log += "ctl \x01\x02\x03\x0e\x0f\x10\x7f high \x80\x9a\xb0\xb1\xb2\xdb\xe1\xfe\xff end\r\n";
    log += "1.1.110 tab\there, right\x1c\x1c!, left\x1d?, up\x1e^ and down\x1f_\r\n";
    // The prefix takes 8 bytes, so 158 gives 150 letters; long_line must be at least 8 and does
    // not count the CR LF.
    log += "1.1.110 " + std::string(long_line - 8, 'L') + "\r\n";
    return log + entries(0, matches);
}

std::string filler(size_t bytes) {
    // Whole 48-byte lines are added, so 100 gives 144 bytes and 0 gives none.
    std::string text;
    while (text.size() < bytes) text += "Server FS1 mounted volume SYS, nothing changed\r\n";
    return text;
}

void prepare(const std::string& dir, const std::string& log) {
    support::write_file(dir + "/WS.NET", workstation);
    std::system(("mkdir -p '" + dir + "/LOG'").c_str());
    if (!log.empty()) support::write_file(log_path(dir), log);
}

std::string log_path(const std::string& dir) { return dir + "/LOG/SYS$LOG.ERR"; }

support::RunResult redirected(const std::string& dir) {
    support::RunOptions options;
    options.cwd = dir + "/LOG";
    options.env = {{"NETSIM", dir + "/WS.NET"}};
    return support::run(LOGSIFT_EXE, {}, options);
}

// The cd comes first, so dir must be absolute for the later paths to hold, and free of single
// quotes.
std::string logsift_command(const std::string& dir) {
    return "cd '" + dir + "/LOG' && NETSIM='" + dir + "/WS.NET' '" LOGSIFT_EXE "'";
}

}  // namespace screen
