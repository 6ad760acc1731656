// A program under test as a child process whose standard output can be a
// pipe the test reads, a full device, a closed handle or a pipe that nobody
// reads, and whose standard input can be typed into while it runs.
#pragma once
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "support.h"

namespace faults {

enum class Sink {
    pipe,         // read by the test
    full,         // /dev/full: every write fails with ENOSPC
    closed,       // no descriptor 1 at all
    broken_pipe,  // a pipe whose reading end is already closed
    file,         // Spawn::out_file, made afresh
};

struct Spawn {
    std::string exe;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;  // added to the test's own
    std::string cwd;                                      // empty: the test's own
    Sink out = Sink::pipe;
    bool typed_input = false;  // standard input a pipe for type(); else /dev/null
    std::vector<int> ignored;  // signals ignored, as a parent may hand them on
    std::string out_file;      // for Sink::file
    long file_size_limit = 0;  // bytes, as ulimit -f sets it for every file written; 0: none
};

class Child {
public:
    explicit Child(const Spawn& spawn);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Standard output so far, once it holds text; throws after seconds.
    std::string read_until(const std::string& text, int seconds = 30);
    void type(const std::string& keys);
    // Waits until the child has path open (a lock file it waits on, say).
    void wait_until_holding(const std::string& path, int seconds = 30);
    // The reader of standard output goes away (as head does after its lines).
    void stop_reading();
    // Waits for the end: all of standard output and error, and the exit code.
    support::RunResult finish(int seconds = 60);

    pid_t pid = -1;
    int status = 0;  // as waitpid gave it, once finished

private:
    void drain(int timeout_ms);
    int out_fd = -1, err_fd = -1, in_fd = -1;
    std::string out, err;
};

// Spawns and finishes.
support::RunResult run(const Spawn& spawn, int seconds = 60);

// The preloaded fault library's environment (see fault_shim.cpp).
std::vector<std::pair<std::string, std::string>> fault_env(const std::string& path, const std::string& call,
                                                           int error, long offset = 0, long skip = 0,
                                                           long times = -1, long wait_ms = 0);

}  // namespace faults
