// Running built programs in end-to-end tests: processes, temporary
// directories, files.
#pragma once
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace support {

struct RunResult {
    std::string out, err;
    int code;  // exit code, or 128 + signal number
};

struct RunOptions {
    std::string cwd;                                       // empty: the test's own
    std::vector<std::pair<std::string, std::string>> env;  // added or replaced
    std::vector<std::string> unset;                        // removed
    std::string input;                                     // standard input, when feed_input
    bool feed_input = false;                               // else standard input is /dev/null
    std::string as_user;                                   // run as this unprivileged user
    int timeout_seconds = 30;
};

RunResult run(const std::string& exe, const std::vector<std::string>& args,
              const RunOptions& options = {});

// A fresh directory that every user may read and enter, under base (by
// default $TMPDIR, else /tmp), in a folder of the test program's own named
// netclock-test-XXXXXX. It is removed with all it holds when the test that
// made it ends, passed or failed (one made outside any test: when the test
// program ends); what a killed program left, the next one to start takes
// away.
std::string make_temp_dir(const std::string& base = "");

// A program started once its holder has gone: destroyed, or the test
// program ended, however it ended (killed for its time too). For what lives
// outside the test's processes and so outlives their end, such as a tmux
// server, a daemon: a watcher outside them starts the program when the end
// of a pipe that only the holder holds closes.
class WhenGone {
public:
    explicit WhenGone(const std::vector<std::string>& argv);
    ~WhenGone();  // starts it now
    WhenGone(const WhenGone&) = delete;
    WhenGone& operator=(const WhenGone&) = delete;
    bool watching() const { return end_ >= 0; }

private:
    int end_ = -1;
};

// Whether process pid runs: neither gone nor a zombie left for its parent.
bool runs(pid_t pid);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
std::string crlf_to_lf(const std::string& text);

}  // namespace support
