// The tests' own helpers where a fault would hide: folders left behind by a
// test that fails or is killed, a program left running by a test that is
// killed. HOLDER is a test program that does each (holder.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// A program that a test runs ends when the test is killed, as ctest kills
// one that runs past its time.
TEST(RunProgram, EndsWithTheTestThatRanIt) {
    const std::string tells = support::make_temp_dir() + "/child";
    pid_t holder = start_holder(support::make_temp_dir(), "child", tells);
    const std::string number = told(holder, tells);
    ASSERT_NE(number, "");
    const pid_t child = std::stoi(number);
    kill_holder(holder);
    // Gone, or a zombie for init to reap: no longer running. The kill is
    // at once; a minute is only so that a fault fails rather than hangs.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "process " << child << " still runs";
        std::string state;
        try {
            state = support::read_file("/proc/" + std::to_string(child) + "/stat");
        } catch (const std::exception&) {
            break;
        }
        if (state.find(") Z ") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace
