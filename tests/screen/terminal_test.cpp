// logsift on a Linux terminal that it shares with the shell: what it prints
// shows at every line end; the error line goes below the output; a stop and
// fg leave the output going on below what the shell wrote; every signal
// leaves the terminal as it was, and ignored ones stay ignored; a terminal
// without cursor moves and a run in the background get the same lines.
#include "logsift_terminal.h"

#include <chrono>
#include <iterator>
#include <thread>

namespace {

using namespace screen;

// A log of many megabytes takes seconds: its matches must show as they are
// found, not when the output buffer fills or the run ends, on the screen
// and in plain text alike.
TEST_F(LogsiftOnTerminal, ShowsEachLineAsItIsPrinted) {
    struct Case {
        const char* name;
        const char* env;
        bool drawn;
    } cases[] = {{"screen", "", true}, {"no cursor moves", "TERM=dumb ", false}};
    std::string head = "Severity = 0.\r\n" + entries(0, 3) + filler(40000);
    std::string tail = entries(3, 2);
    prepare(dir, head + tail);
    support::RunResult whole = redirected(dir);
    ASSERT_EQ(whole.code, 0) << whole.err;
    write_logsift_script();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget({"rc", "log.go"});
        run_script(rows, cols,
                   feed_log(head, tail) + cleared_with_marker(rows, marker) + c.env + logsift() + "\n" +
                       save_status(path("rc")));
        EXPECT_TRUE(wait_shown("SUPERVISOR (2)")) << "nothing shown while the log is still being read:\n"
                                                  << pane->text();
        let_tail_go();
        ASSERT_TRUE(wait_file("rc"));
        EXPECT_EQ(read("rc"), "0\n");
        if (c.drawn) expect_drawn(rows, cols, marker, whole.out);
        else expect_rows(plain_rows(rows, cols, marker, whole.out));
    }
}

// The line on standard error goes on the output's row, as on DOS: after
// the last line end, never over earlier output.
TEST_F(LogsiftOnTerminal, ErrorLineGoesBelowTheOutput) {
    struct Case {
        const char* name;
        int matches;
    } cases[] = {{"window not yet scrolled", 2}, {"window scrolled", 12}};
    write_logsift_script();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(dir, "Severity = 0.\r\n" + entries(0, c.matches) + std::string(40000, 'x') + "\r\n");
        support::RunResult r = redirected(dir);
        ASSERT_EQ(r.code, 1);
        ASSERT_NE(r.err.find("line longer than"), std::string::npos) << r.err;
        forget({"rc", "after.state"});
        run_script(rows, cols, cleared_with_marker(rows, marker) + keep_state("before") + logsift() + "\n" +
                                   save_status(path("rc")) + keep_state("after"));
        ASSERT_TRUE(wait_file("after.state"));
        EXPECT_EQ(read("rc"), "1\n");
        expect_drawn(rows, cols, marker, r.out + r.err);
        expect_state_as_before("after");
    }
}

// Ctrl-Z stops the run with the terminal as it was, and after fg the output
// goes on below what the shell wrote.
TEST_F(LogsiftOnTerminal, StopLeavesTheTerminalAsItWasAndFgDrawsOn) {
    std::string head = "Severity = 0.\r\n" + entries(0, 700) + filler(70000);
    std::string tail = entries(700, 4);
    prepare(dir, "");
    ASSERT_EQ(symlink(LOGSIFT_EXE, path("logsift").c_str()), 0);
    run_script(rows, cols,
               "set -m\n" + feed_log(head, tail) + cleared_with_marker(rows, marker) + keep_state("before") + "cd '" + dir +
                   "/LOG'\nexport NETSIM='" + dir + "/WS.NET'\n"
                   "../logsift\n" + keep_state("stopped") +
                   "while [ ! -e '" + path("go") + "' ]; do sleep 0.05; done\n"
                   "fg\n" + save_status(path("rc")) + keep_state("after"),
               "bash");
    EXPECT_TRUE(wait_shown("SUPERVISOR (699)"));
    pane->key("C-z");
    ASSERT_TRUE(wait_file("stopped.state")) << pane->text();
    expect_state_as_before("stopped");

    let_tail_go();
    support::write_file(path("go"), "");
    ASSERT_TRUE(wait_file("after.state")) << pane->text();
    EXPECT_EQ(read("rc"), "0\n");
    expect_state_as_before("after");

    ASSERT_TRUE(wait_shown("Network time changes="));
    std::vector<std::string> shown = pane->rows();
    auto row_of = [&](const std::string& text) {
        for (size_t r = 0; r < shown.size(); ++r)
            if (shown[r].find(text) != std::string::npos) return static_cast<int>(r);
        return -1;
    };
    int fg_line = row_of("../logsift");  // the shell names the job it brings back
    ASSERT_GE(fg_line, 0) << pane->text();
    EXPECT_LT(row_of("SUPERVISOR (699)"), fg_line) << pane->text();
    int last = fg_line;
    for (const char* later : {"SUPERVISOR (700)", "SUPERVISOR (703)", "Network time changes="}) {
        EXPECT_GT(row_of(later), last) << later << "\n" << pane->text();
        last = row_of(later);
    }
}

// A stop while a write to the terminal waits part way (a row redrawn past
// the output buffer's size, on a terminal slow to take it): after the
// continue the rest goes out, and the pane shows what it shows for a run
// never stopped.
TEST_F(LogsiftOnTerminal, StopDuringAWriteToTheTerminalActsOnceItIsDone) {
    std::string redrawn;  // one cell drawn again and again, a cursor move before each time
    for (int i = 0; i < 16000; ++i) redrawn += "x\x1d";
    prepare(dir, "Severity = 0.\r\n" + entries(0, 3) + "1.1.110 HOLD " + redrawn + "\r\n" + entries(3, 2));
    support::RunResult whole = redirected(dir);
    ASSERT_EQ(whole.code, 0) << whole.err;
    write_logsift_script();
    run_script(rows, cols,
               cleared_with_marker(rows, marker) + "'" RELAY_EXE "' --job --hold HOLD '" + path("go") + "' --held '" +
                   path("held") + "' -- " + logsift("pid") + "\n" + save_status(path("rc")));
    ASSERT_TRUE(wait_file("held"));
    int run = pid("pid");
    ASSERT_GT(run, 1);
    ASSERT_TRUE(wait_for([&] { return process_state(run) == 'S'; })) << "the write waits";
    kill(run, SIGTSTP);
    support::write_file(path("go"), "");
    ASSERT_TRUE(wait_for([&] { return process_state(run) == 'T'; })) << "stopped";
    kill(run, SIGCONT);
    ASSERT_TRUE(wait_file("rc")) << pane->text();
    EXPECT_EQ(read("rc"), "0\n");
    expect_drawn(rows, cols, marker, whole.out);
}

// In the background with `stty tostop` a write to the terminal stops the
// run: TERM then ends it with the terminal as it was, and a stop there is
// undone by one fg. (The run gets SIGTTOU at
// its default, as a login shell starts a job; tmux hands it on ignored.)
TEST_F(LogsiftOnTerminal, SignalInTheBackgroundWithTostopWritesNothing) {
    struct Case {
        const char* name;
        int sig;
        std::string then;  // shell lines once the run is in the background
        const char* code;
    } cases[] = {
        {"ended", SIGTERM, "wait \"$(cat '" + path("pid") + "')\"\n", "143\n"},
        {"stopped", SIGTSTP, "while [ ! -e '" + path("go") + "' ]; do sleep 0.05; done\nfg\n", "0\n"},
    };
    write_logsift_script();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(dir, "");
        forget({"pid", "bg", "go", "log.go", "rc", "after.state"});
        run_script(rows, cols,
                   "set -m\n" + feed_log("Severity = 0.\r\n" + entries(0, 30) + filler(70000), entries(30, 2)) +
                       cleared_with_marker(rows, marker) + keep_state("before") + "env --default-signal=TTOU " +
                       logsift("pid") + "\nstty tostop\nbg\n: > '" + path("bg") + "'\n" + c.then + save_status(path("rc")) +
                       "stty -tostop\n" + keep_state("after"),
                   "bash");
        EXPECT_TRUE(wait_shown("SUPERVISOR (29)"));
        pane->key("C-z");
        ASSERT_TRUE(wait_file("bg")) << pane->text();
        int run = pid("pid");
        ASSERT_GT(run, 1);
        ASSERT_TRUE(wait_for([&] { return process_state(run) == 'S'; })) << "in the background, reading the log";
        kill(run, c.sig);
        if (c.sig == SIGTSTP) {
            ASSERT_TRUE(wait_for([&] { return process_state(run) == 'T'; })) << "stopped";
            support::write_file(path("go"), "");
        }
        let_tail_go();
        ASSERT_TRUE(wait_file("after.state")) << pane->text();
        EXPECT_EQ(read("rc"), c.code);
        expect_state_as_before("after");
    }
}

// TERM, INT and HUP in quick succession: whichever ends the run, the
// terminal is left as it was. The log keeps the run printing while the
// signals come, and the rounds send them further and further apart.
TEST_F(LogsiftOnTerminal, SignalsInQuickSuccessionGiveTheTerminalBack) {
    const int apart_us[] = {0, 5, 10, 20, 40, 80, 150, 300, 600, 1200};
    const int rounds = static_cast<int>(std::size(apart_us));
    prepare(dir, "");
    support::write_file(path("part"), "Severity = 0.\r\n" + entries(0, 700) + filler(70000));
    ASSERT_EQ(mkfifo(log_path(dir).c_str(), 0644), 0);
    write_logsift_script();
    run_script(rows, cols,
               keep_state("before") + "for i in $(seq " + std::to_string(rounds) + "); do\n"
               "  printf '\\033[H\\033[2J'\n"
               "  (cat '" + path("part") + "'; exec sleep 60) > '" + log_path(dir) + "' & writer=$!\n"
               "  sh '" + path("logsift.sh") + "' '" + dir + "/pid.'$i\n"
               "  echo $? > '" + dir + "/code.'$i\n"
               "  kill $writer\n"
               "  stty -g > '" + dir + "/round.'$i'.stty'; state '" + dir + "/round.'$i'.state'\n"
               "done\n");
    for (int i = 1; i <= rounds; ++i) {
        std::string round = std::to_string(i);
        SCOPED_TRACE("round " + round);
        ASSERT_TRUE(wait_file("pid." + round));
        ASSERT_TRUE(wait_shown("SUPERVISOR (")) << "drawing";
        int run = pid("pid." + round);
        ASSERT_GT(run, 1);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            kill(run, sig);
            std::this_thread::sleep_for(std::chrono::microseconds(apart_us[i - 1]));
        }
        ASSERT_TRUE(wait_file("round." + round + ".state"));
        int code = std::atoi(read("code." + round).c_str());
        EXPECT_TRUE(code == 128 + SIGTERM || code == 128 + SIGINT || code == 128 + SIGHUP) << code;
        expect_state_as_before("round." + round);
    }
}

// A signal that the parent ignored stays ignored: the run goes on to its end.
TEST_F(LogsiftOnTerminal, SignalsIgnoredAtTheStartStayIgnored) {
    std::string head = "Severity = 0.\r\n" + entries(0, 700) + filler(70000);
    std::string tail = entries(700, 1);
    prepare(dir, head + tail);
    support::RunResult whole = redirected(dir);
    write_logsift_script();
    run_script(rows, cols,
               feed_log(head, tail) + cleared_with_marker(rows, marker) + "(trap '' INT TERM HUP QUIT; exec " +
                   logsift("pid") + ")\n" + save_status(path("rc")));
    ASSERT_TRUE(wait_file("pid"));
    ASSERT_TRUE(wait_shown("SUPERVISOR (699)")) << "drawing";
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) kill(pid("pid"), sig);
    let_tail_go();
    ASSERT_TRUE(wait_file("rc"));
    EXPECT_EQ(read("rc"), "0\n");
    expect_drawn(rows, cols, marker, whole.out);
}

// A terminal that cannot move its cursor (TERM dumb or unset) and a run in
// the background get the same lines as a file, line end for line end.
TEST_F(LogsiftOnTerminal, SameLinesWithoutCursorMovesAndInTheBackground) {
    struct Case {
        const char* name;
        const char* shell;
        std::string run;
    } cases[] = {
        {"TERM=dumb", "sh", "TERM=dumb " + logsift()},
        {"TERM unset", "sh", "env -u TERM " + logsift()},
        {"in the background", "bash", "set -m\n" + logsift() + " &\nwait $!"},
    };
    prepare(dir, "Severity = 0.\r\n" + entries(0, 12));
    support::RunResult whole = redirected(dir);
    ASSERT_EQ(whole.code, 0);
    write_logsift_script();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget({"rc", "after.state"});
        run_script(rows, cols,
                   cleared_with_marker(rows, marker) + keep_state("before") + c.run + "\n" + save_status(path("rc")) +
                       keep_state("after"),
                   c.shell);
        ASSERT_TRUE(wait_file("after.state")) << pane->text();
        EXPECT_EQ(read("rc"), "0\n");
        expect_rows(plain_rows(rows, cols, marker, whole.out));
        expect_state_as_before("after");
    }
}

}  // namespace
