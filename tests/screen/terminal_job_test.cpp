// logsift's screen and the terminal it runs on changing under it: a
// terminal that takes no output cannot hold a signal that ends the run; a
// run sent to the background draws nothing there and takes the screen
// again at fg; a resized window gets an area of its new size.
#include "logsift_terminal.h"

#include <chrono>
#include <thread>

namespace {

using namespace screen;

bool gone(int run) {
    char state = process_state(run);
    return state == 0 || state == 'Z';
}

// The terminal takes nothing: its reader has stopped reading, or Ctrl-S
// stopped its output. A signal that ends the run ends it within a second
// all the same.
TEST_F(LogsiftOnTerminal, StalledTerminalCannotHoldAnEndingSignal) {
    struct Case {
        const char* name;
        int sig;
        bool ctrl_s;
        const char* env;
    } cases[] = {
        {"reader stopped, TERM", SIGTERM, false, ""}, {"reader stopped, INT", SIGINT, false, ""},
        {"reader stopped, HUP", SIGHUP, false, ""},   {"reader stopped, QUIT", SIGQUIT, false, ""},
        {"Ctrl-S, TERM", SIGTERM, true, ""},          {"Ctrl-S, plain text, INT", SIGINT, true, "TERM=dumb "},
    };
    std::string redrawn;  // one cell drawn again and again, a cursor move before each time
    for (int i = 0; i < 16000; ++i) redrawn += "x\x1d";
    std::string head = "Severity = 0.\r\n" + entries(0, 3) + filler(70000);  // logsift shows what a whole block of the log held
    std::string tail = "1.1.110 HOLD " + redrawn + "\r\n" + entries(3, 2);
    write_logsift_script();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(dir, c.ctrl_s ? "" : head + tail);
        forget({"rc", "pid", "held", "go", "log.go"});
        std::string run_line = c.ctrl_s ? feed_log(head, tail) + c.env + logsift("pid")
                                        : "'" RELAY_EXE "' --hold HOLD '" + path("go") + "' --held '" + path("held") +
                                              "' -- " + logsift("pid");
        run_script(rows, cols, "ulimit -c 0\n" + cleared_with_marker(rows, marker) + run_line + "\n" + save_status(path("rc")));
        ASSERT_TRUE(wait_file("pid"));
        int run = pid("pid");
        ASSERT_GT(run, 1);
        if (c.ctrl_s) {
            ASSERT_TRUE(wait_shown("SUPERVISOR (2)")) << pane->text();
            pane->key("C-s");
            let_tail_go();
        } else {
            ASSERT_TRUE(wait_file("held"));
        }
        ASSERT_TRUE(wait_for([&] { return process_state(run) == 'S'; })) << "the write waits";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_FALSE(gone(run)) << "the run ended before the signal";
        auto sent = std::chrono::steady_clock::now();
        kill(run, c.sig);
        EXPECT_TRUE(wait_for([&] { return gone(run); }, 3000));
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        EXPECT_LT(took.count(), 1000) << "the signal waited for the terminal";
        if (c.ctrl_s) pane->key("C-q");
        else support::write_file(path("go"), "");
        ASSERT_TRUE(wait_file("rc")) << pane->text();
        EXPECT_EQ(read("rc"), std::to_string(128 + c.sig) + "\n");
    }
}

// Ctrl-Z, then bg: the run goes on in the background and its output comes
// as plain lines, with no scrolling area set; fg takes the screen again
// (bash sends no continue to a job that runs).
TEST_F(LogsiftOnTerminal, InTheBackgroundTheScreenIsNotDrawn) {
    prepare(dir, "");
    write_logsift_script();
    run_script(rows, cols,
               "set -m\n" +
                   feed_log_parts({"Severity = 0.\r\n" + entries(0, 30) + filler(70000), entries(30, 3) + filler(70000),
                                   entries(33, 2) + filler(70000), entries(35, 1)}) +
                   cleared_with_marker(rows, marker) + logsift("pid") + "\nbg\n: > '" + path("bg") + "'\n" +
                   "while [ ! -e '" + path("go") + "' ]; do sleep 0.05; done\n: > '" + path("fg") + "'\nfg\n" +
                   save_status(path("rc")),
               "bash");
    ASSERT_TRUE(wait_for([&] { return pane->state().rfind(area_set, 0) == 0; })) << "the area is set";
    EXPECT_TRUE(wait_shown("SUPERVISOR (29)"));
    pane->key("C-z");
    ASSERT_TRUE(wait_file("bg")) << pane->text();
    let_part_go(1);
    ASSERT_TRUE(wait_shown("SUPERVISOR (32)")) << pane->text();
    const std::string whole_screen = "0 " + std::to_string(rows - 1) + " ";
    EXPECT_EQ(pane->state().rfind(whole_screen, 0), 0u) << "an area set from the background: " << pane->state();

    support::write_file(path("go"), "");
    ASSERT_TRUE(wait_file("fg"));
    ASSERT_TRUE(wait_for([&] { return holds_terminal(pid("pid")); })) << "fg hands the terminal over";
    let_part_go(2);
    ASSERT_TRUE(wait_shown("SUPERVISOR (34)")) << pane->text();
    EXPECT_TRUE(wait_for([&] { return pane->state().rfind(area_set, 0) == 0; })) << "fg takes the screen again";
    let_part_go(3);
    ASSERT_TRUE(wait_file("rc")) << pane->text();
    EXPECT_EQ(read("rc"), "0\n");
}

// The window made smaller or larger while the run draws: the next lines
// have an area of every row but the new bottom one, and go on at its foot.
TEST_F(LogsiftOnTerminal, ScreenFollowsAResizedWindow) {
    struct Case {
        const char* name;
        int from, to;
    } cases[] = {{"smaller", 25, 15}, {"larger", 15, 25}};
    prepare(dir, "");
    write_logsift_script();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget({"rc", "log.go", "log.go2"});
        run_script(c.from, cols,
                   feed_log_parts({"Severity = 0.\r\n" + entries(0, 30) + filler(70000), entries(30, 3) + filler(70000), entries(33, 1)}) +
                       cleared_with_marker(c.from, marker) + logsift() + "\n" + save_status(path("rc")));
        std::string area_before = "0 " + std::to_string(c.from - 2) + " ";
        ASSERT_TRUE(wait_for([&] { return pane->state().rfind(area_before, 0) == 0; })) << "the area is set";
        ASSERT_TRUE(wait_shown("SUPERVISOR (29)"));
        pane->tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(c.to));
        ASSERT_TRUE(wait_for([&] { return pane->rows().size() == static_cast<size_t>(c.to); }));
        let_part_go(1);
        ASSERT_TRUE(wait_shown("SUPERVISOR (32)")) << pane->text();
        std::string area_after = "0 " + std::to_string(c.to - 2) + " ";
        EXPECT_TRUE(wait_for([&] { return pane->state().rfind(area_after, 0) == 0; }, 3000)) << pane->state();
        EXPECT_EQ(pane->tmux("display -p '#{cursor_y}'"), std::to_string(c.to - 2) + "\n") << pane->text();
        EXPECT_EQ(pane->rows().back().find("SUPERVISOR"), std::string::npos) << pane->text();
        let_part_go(2);
        ASSERT_TRUE(wait_file("rc")) << pane->text();
        EXPECT_EQ(read("rc"), "0\n");
    }
}

}  // namespace
