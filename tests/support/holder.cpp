// A test program for the support's own tests (support_test.cpp), which run
// it under a TMPDIR of their own and say what it does by HOLDER_DOES:
//   fail   make a folder, tell its path, fail the test
//   wait   make a folder, tell its path, wait to be killed
//   child  start a program that tells its number, and wait with it
//   tmux   start a tmux server as the tests do, tell its number, wait
// The path or number goes to the file HOLDER_TELLS. Without HOLDER_DOES it
// does nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support.h"

namespace {

void tell(const std::string& tells, const std::string& what) {  // the file appears whole
    support::write_file(tells + ".new", what);
    rename((tells + ".new").c_str(), tells.c_str());
}

TEST(Holder, DoesWhatItIsTold) {
    const char* does = std::getenv("HOLDER_DOES");
    const char* tells = std::getenv("HOLDER_TELLS");
    if (!does || !tells) GTEST_SKIP();
    const std::string what = does;
    if (what == "child") {
        support::RunOptions options;
        options.timeout_seconds = 600;
        support::run("sh", {"-c", "echo $$ > \"$0.new\" && mv \"$0.new\" \"$0\" && exec sleep 600", tells}, options);
        return;
    }
    if (what == "tmux") {
        const std::string socket = support::make_temp_dir() + "/tmux";
        support::WhenGone end_server({"env", "-u", "TMUX", "tmux", "-S", socket, "kill-server"});
        support::RunResult r = support::run("env", {"-u", "TMUX", "tmux", "-S", socket, "-f", "/dev/null",
                                                    "new-session", "-d", "sleep 600", ";", "display", "-p", "#{pid}"});
        ASSERT_EQ(r.code, 0) << r.err;
        tell(tells, r.out);
        pause();
    }
    const std::string dir = support::make_temp_dir();
    support::write_file(dir + "/file", "held");
    tell(tells, dir);
    if (what == "wait") pause();
    FAIL() << "as told";
}

}  // namespace
