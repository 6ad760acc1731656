// The tests' own terminal leaves nothing running: a test killed while its
// pane runs (ctest's time-out, a SIGKILL) takes the tmux server with it.
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "pane.h"

namespace {

using namespace screen;

TEST(Pane, ItsServerEndsWithAKilledTest) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    int told[2];  // the pane's socket, a line from the test that is killed
    ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
    pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {  // a test that is killed while its pane runs
        close(told[0]);
        Pane pane;
        std::string where = pane.start(10, 40, "sleep 600", "sh -c") ? pane.tmux("display -p '#{socket_path}'") : "";
        if (write(told[1], where.data(), where.size()) < 0) _exit(1);
        close(told[1]);
        pause();
        _exit(0);
    }
    close(told[1]);
    std::string socket_path;
    char buffer[512];
    for (ssize_t n; socket_path.find('\n') == std::string::npos && (n = read(told[0], buffer, sizeof buffer)) > 0;)
        socket_path.append(buffer, static_cast<size_t>(n));
    close(told[0]);
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_NE(socket_path.find('\n'), std::string::npos) << "the pane did not start";
    socket_path.pop_back();

    EXPECT_TRUE(wait_for([&] { return !exists(socket_path); })) << "the server's socket stayed: " << socket_path;
    EXPECT_NE(std::system(("env -u TMUX tmux -S '" + socket_path + "' has-session 2>/dev/null").c_str()), 0)
        << "the server still runs";
}

}  // namespace
