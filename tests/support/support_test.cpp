// The tests' own helpers where a fault would hide: folders left behind by a
// test that fails or is killed, a program left running by a test that is
// killed or that ctest ends for its time. HOLDER is a test program that
// does each (holder.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "dosbox.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// The holder started in the background under tmpdir, told to do what; its
// process number.
pid_t start_holder(const std::string& tmpdir, const std::string& what, const std::string& tells) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmpdir.c_str(), 1);
        setenv("HOLDER_DOES", what.c_str(), 1);
        setenv("HOLDER_TELLS", tells.c_str(), 1);
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        execl(HOLDER, HOLDER, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// What the holder told, once it has; empty if it ended first.
std::string told(pid_t holder, const std::string& tells) {
    for (;;) {
        if (access(tells.c_str(), F_OK) == 0) return support::read_file(tells);
        if (waitpid(holder, nullptr, WNOHANG) == holder) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void kill_holder(pid_t holder) {
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

// A whole run of the holder, to its end.
int run_holder(const std::string& tmpdir, const std::string& what, const std::string& tells) {
    int status = 0;
    waitpid(start_holder(tmpdir, what, tells), &status, 0);
    return status;
}

bool empty_folder(const std::string& dir) { return fs::is_empty(dir); }

TEST(TempDirs, AreUnderTmpdirAndGoWhenTheTestFails) {
    const std::string tmpdir = support::make_temp_dir(), tells = support::make_temp_dir() + "/told";
    int status = run_holder(tmpdir, "fail", tells);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string dir = support::read_file(tells);
    EXPECT_EQ(dir.rfind(tmpdir + "/netclock-test-", 0), 0u) << dir;
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(empty_folder(tmpdir));
}

// A killed program's folders stay until the next program starts; one still
// running keeps its own.
TEST(TempDirs, AKilledRunsFolderGoesWithTheNextRun) {
    const std::string tmpdir = support::make_temp_dir(), tells = support::make_temp_dir();
    pid_t killed = start_holder(tmpdir, "wait", tells + "/killed");
    const std::string left = told(killed, tells + "/killed");
    ASSERT_NE(left, "");
    kill_holder(killed);
    ASSERT_TRUE(fs::exists(left + "/file"));

    pid_t running = start_holder(tmpdir, "wait", tells + "/running");
    const std::string kept = told(running, tells + "/running");
    ASSERT_NE(kept, "");
    EXPECT_FALSE(fs::exists(left));
    run_holder(tmpdir, "fail", tells + "/third");
    EXPECT_TRUE(fs::exists(kept + "/file"));
    kill_holder(running);

    run_holder(tmpdir, "fail", tells + "/last");
    EXPECT_TRUE(empty_folder(tmpdir));
}

// True once process pid no longer runs. An end is at once; a minute is
// only so that a fault fails rather than hangs.
bool ends(pid_t pid) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (support::runs(pid)) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A program that a test runs ends when the test is killed, as ctest kills
// one that runs past its time.
TEST(RunProgram, EndsWithTheTestThatRanIt) {
    const std::string tells = support::make_temp_dir() + "/child";
    pid_t holder = start_holder(support::make_temp_dir(), "child", tells);
    const std::string number = told(holder, tells);
    ASSERT_NE(number, "");
    const pid_t child = std::stoi(number);
    kill_holder(holder);
    EXPECT_TRUE(ends(child)) << "process " << child << " still runs";
}

// ctest itself ends the holder for its time, as it would a test that hangs:
// what the holder started ends too, a program it ran and a tmux server
// alike, the latter a daemon outside its processes. The holder must have
// told before its time is up, which a loaded machine may delay: its time
// grows until it has.
TEST(RunProgram, EndsWhenCtestEndsTheTestForItsTime) {
    for (const std::string what : {"child", "tmux"}) {
        SCOPED_TRACE(what);
        if (what == "tmux" && std::system("command -v tmux >/dev/null 2>&1") != 0) {
            if (support::in_ci()) ADD_FAILURE() << "tmux is missing";
            continue;
        }
        const std::string dir = support::make_temp_dir(), tells = dir + "/told", tmpdir = dir + "/tmp";
        ASSERT_EQ(mkdir(tmpdir.c_str(), 0700), 0);
        support::RunResult r;
        for (int seconds : {3, 15, 60}) {
            support::write_file(dir + "/CTestTestfile.cmake",
                                "add_test(held \"" HOLDER "\")\n"
                                "set_tests_properties(held PROPERTIES TIMEOUT " + std::to_string(seconds) +
                                " ENVIRONMENT \"HOLDER_DOES=" + what + ";HOLDER_TELLS=" + tells + ";TMPDIR=" + tmpdir +
                                "\")\n");
            support::RunOptions options;
            options.cwd = dir;
            options.timeout_seconds = seconds + 120;
            r = support::run(CTEST_EXE, {}, options);
            if (access(tells.c_str(), F_OK) == 0) break;
        }
        ASSERT_EQ(access(tells.c_str(), F_OK), 0) << "the holder never told\n" << r.out << r.err;
        EXPECT_NE(r.out.find("(Timeout)"), std::string::npos) << r.out;
        const pid_t started = std::stoi(support::read_file(tells));
        EXPECT_TRUE(ends(started)) << "process " << started << " still runs";
    }
}

}  // namespace
