// The tests' own terminal leaves nothing running: a test killed while its
// pane runs (ctest's time-out, a SIGKILL) takes the tmux server with it.
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "pane.h"
#include "support.h"

namespace {

using namespace screen;

// The killed test's folders in a TMPDIR of this test's own, so that no other
// test program that starts meanwhile takes them away before the look.
TEST(Pane, ItsServerEndsWithAKilledTest) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string tmpdir = support::make_temp_dir();
    int told[2];  // the server's number and socket, a line from the test that is killed
    ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
    pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {  // a test that is killed while its pane runs
        close(told[0]);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        Pane pane;
        std::string where =
            pane.start(10, 40, "sleep 600", "sh -c") ? pane.tmux("display -p '#{pid} #{socket_path}'") : "";
        if (write(told[1], where.data(), where.size()) < 0) _exit(1);
        close(told[1]);
        pause();
        _exit(0);
    }
    close(told[1]);
    std::string line;
    char buffer[512];
    for (ssize_t n; line.find('\n') == std::string::npos && (n = read(told[0], buffer, sizeof buffer)) > 0;)
        line.append(buffer, static_cast<size_t>(n));
    close(told[0]);
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_NE(line.find('\n'), std::string::npos) << "the pane did not start";
    const pid_t server = std::atoi(line.c_str());
    const std::string socket_path = line.substr(line.find(' ') + 1, line.size() - line.find(' ') - 2);
    ASSERT_EQ(socket_path.rfind(tmpdir + "/", 0), 0u) << socket_path;

    EXPECT_TRUE(wait_for([&] { return !support::runs(server); })) << "the server still runs: " << server;
    EXPECT_TRUE(wait_for([&] { return !exists(socket_path); })) << "the server's socket stayed: " << socket_path;
}

}  // namespace
