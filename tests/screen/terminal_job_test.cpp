// logsift's screen and the terminal it runs on changing under it: a
// terminal that takes no output cannot hold a signal that ends the run; a
// signal while drawing leaves the shell below the output; a run sent to
// the background writes the same lines there; a resized window, even
// while the run is stopped, gets lines of its new size.
#include "logsift_terminal.h"

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

namespace {

using namespace screen;

const std::string mark = "SHELL-GOES-ON";

bool gone(int run) {
    char state = process_state(run);
    return state == 0 || state == 'Z';
}

// The terminal takes nothing: its reader has stopped reading, or Ctrl-S
// stopped its output. A signal that ends the run ends it all the same: the
// run ends by that signal, whatever the machine's speed.
TEST_F(LogsiftOnTerminal, StalledTerminalCannotHoldAnEndingSignal) {
    struct Case {
        const char* name;
        int sig;
        bool ctrl_s;
        const char* env;
    } cases[] = {
        {"reader stopped, TERM", SIGTERM, false, ""}, {"reader stopped, INT", SIGINT, false, ""},
        {"reader stopped, HUP", SIGHUP, false, ""},   {"reader stopped, QUIT", SIGQUIT, false, ""},
        {"Ctrl-S, TERM", SIGTERM, true, ""},          {"Ctrl-S, no cursor moves, INT", SIGINT, true, "TERM=dumb "},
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
        kill(run, c.sig);
        EXPECT_TRUE(wait_for([&] { return gone(run); })) << "the signal waited for the terminal";
        if (c.ctrl_s) pane->key("C-q");
        else support::write_file(path("go"), "");
        ASSERT_TRUE(wait_file("rc")) << pane->text();
        EXPECT_EQ(read("rc"), std::to_string(128 + c.sig) + "\n");
    }
}

// The numbers of the entries in lines, in the order they stand.
std::vector<int> entry_numbers(const std::vector<std::string>& lines) {
    static const std::regex number("\\((\\d+)\\)");
    std::vector<int> numbers;
    for (const std::string& line : lines)
        for (std::sregex_iterator m(line.begin(), line.end(), number), end; m != end; ++m)
            numbers.push_back(std::stoi((*m)[1]));
    return numbers;
}

std::vector<int> zero_to(int last) {
    std::vector<int> numbers;
    for (int i = 0; i <= last; ++i) numbers.push_back(i);
    return numbers;
}

// The run's own lines in what the pane has shown: from its banner on (when
// the pane still has it), without the shell's lines (^Z, ^C, the job's
// state, fg naming the job).
std::vector<std::string> run_lines(const std::vector<std::string>& shown) {
    std::vector<std::string> lines;
    bool started = std::find_if(shown.begin(), shown.end(), [](const std::string& line) {
                       return line.rfind("logsift - ", 0) == 0;
                   }) == shown.end();
    for (const std::string& line : shown) {
        started = started || line.rfind("logsift - ", 0) == 0;
        bool shell = line.rfind("^Z", 0) == 0 || line.rfind("^C", 0) == 0 || line.rfind("[", 0) == 0 ||
                     line.find("logsift.sh") != std::string::npos || line == mark;
        if (started && !shell) lines.push_back(line);
    }
    return lines;
}

// An ending signal or a stop while the run draws: the shell's next line
// comes below the output, which nothing has written over. The run sets no
// area and keeps no cursor, so whatever moment the signal strikes, the
// terminal's cursor is where the output left it.
TEST_F(LogsiftOnTerminal, SignalWhileDrawingLeavesTheShellBelowTheOutput) {
    struct Case {
        const char* name;
        const char* key;  // typed, else sig sent
        int sig;
    } cases[] = {{"Ctrl-C", "C-c", 0}, {"Ctrl-Z", "C-z", 0}, {"TERM", nullptr, SIGTERM}};
    prepare(dir, "");
    write_logsift_script();
    for (const Case& c : cases) {
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            forget({"pid", "rc", "log.go"});
            // The tail waits until the signal has come: the run is under way when it does.
            run_script(rows, cols,
                       "set -m\ntrap : INT\n" + feed_log("Severity = 0.\r\n" + entries(0, 1500), entries(1500, 1)) +
                           "printf '\\033[H\\033[2J'\n" + logsift("pid") + "\n" + save_status(path("rc")) +
                           "jobs=$(jobs -p); disown -a 2>/dev/null; kill -9 $jobs 2>/dev/null\n" +  // no job notice after the mark
                           "printf '%s\\n' '" + mark + "'\n",
                       "bash");
            ASSERT_TRUE(wait_for([&] {  // drawing, a screen's worth of rows and more
                std::vector<int> shown = entry_numbers(pane->rows());
                return !shown.empty() && shown.back() >= 40;
            })) << pane->text();
            if (c.key) pane->key(c.key);
            else kill(pid("pid"), c.sig);
            ASSERT_TRUE(wait_file("rc")) << pane->text();
            let_tail_go();
            ASSERT_TRUE(wait_shown(mark));
            std::vector<std::string> shown = pane->history();
            ASSERT_FALSE(shown.empty());
            // Ctrl-C and Ctrl-Z make the terminal drop what it has not shown yet
            // (as for any program: stty noflsh is not set), so the cursor can stand
            // anywhere on the last row drawn, and the shell writes from there.
            const std::string& last = shown.back();
            if (c.key)
                EXPECT_NE(last.find(mark), std::string::npos) << "the shell's line is not the last one:\n" << pane->text();
            else
                EXPECT_TRUE(last.size() >= mark.size() && last.compare(last.size() - mark.size(), mark.size(), mark) == 0)
                    << "the shell's line is not the last one:\n" << pane->text();
            std::vector<int> numbers = entry_numbers(run_lines(shown));
            ASSERT_FALSE(numbers.empty());
            std::vector<int> expected;
            for (int i = numbers.front(); i <= numbers.back(); ++i) expected.push_back(i);
            EXPECT_EQ(numbers, expected) << "output written over:\n" << pane->text();
        }
    }
}

// Ctrl-Z, then bg: the run goes on in the background and writes the very
// lines it writes in the foreground, the empty ones too; fg then brings
// it back, the lines still the same.
TEST_F(LogsiftOnTerminal, InTheBackgroundTheRunWritesTheSameLines) {
    std::vector<std::string> parts = {"Severity = 0.\r\n" + entries(0, 30) + filler(70000), entries(30, 3) + filler(70000),
                                      entries(33, 2) + filler(70000), entries(35, 1)};
    std::string whole_log;
    for (const std::string& part : parts) whole_log += part;
    prepare(dir, whole_log);
    support::RunResult whole = redirected(dir);
    ASSERT_EQ(whole.code, 0) << whole.err;
    std::vector<std::string> expected = split_lines(whole.out, "\n");
    for (std::string& line : expected) line = rstrip(line);
    while (!expected.empty() && expected.back().empty()) expected.pop_back();
    write_logsift_script();
    run_script(rows, cols,
               "set -m\n" + feed_log_parts(parts) + "printf '\\033[H\\033[2J'\n" + logsift("pid") + "\nbg\n: > '" +
                   path("bg") + "'\n" + "while [ ! -e '" + path("go") + "' ]; do sleep 0.05; done\n: > '" + path("fg") +
                   "'\nfg\n" + save_status(path("rc")),
               "bash");
    EXPECT_TRUE(wait_shown("SUPERVISOR (29)"));
    pane->key("C-z");
    ASSERT_TRUE(wait_file("bg")) << pane->text();
    let_part_go(1);
    ASSERT_TRUE(wait_shown("SUPERVISOR (32)")) << pane->text();

    support::write_file(path("go"), "");
    ASSERT_TRUE(wait_file("fg"));
    ASSERT_TRUE(wait_for([&] { return holds_terminal(pid("pid")); })) << "fg hands the terminal over";
    let_part_go(2);
    ASSERT_TRUE(wait_shown("SUPERVISOR (34)")) << pane->text();
    let_part_go(3);
    ASSERT_TRUE(wait_file("rc")) << pane->text();
    EXPECT_EQ(read("rc"), "0\n");
    ASSERT_TRUE(wait_shown("Network time changes="));
    std::vector<std::string> shown = run_lines(pane->history());
    std::string diff;
    for (size_t i = 0; i < std::max(shown.size(), expected.size()); ++i) {
        std::string a = i < shown.size() ? shown[i] : "(none)", b = i < expected.size() ? expected[i] : "(none)";
        if (a != b) diff += std::to_string(i) + ": shown '" + a + "', written '" + b + "'\n";
    }
    EXPECT_EQ(diff, "");
}

// The window resized while the run draws, or while it is stopped (the
// resize then only tells the shell): the next lines take the new size, no
// line is written over, and no old row stands below the shell's next line.
TEST_F(LogsiftOnTerminal, ScreenFollowsAResizedWindow) {
    struct Case {
        const char* name;
        int from_rows, to_rows, to_cols;
        bool stopped;
    } cases[] = {
        {"fewer rows while drawing", 25, 15, cols, false},
        {"more rows while drawing", 15, 25, cols, false},
        {"fewer rows while stopped", 25, 12, cols, true},
        {"narrower while stopped", 25, 25, 40, true},
    };
    prepare(dir, "");
    write_logsift_script();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget({"rc", "log.go", "log.go2", "stopped", "go"});
        run_script(c.from_rows, cols,
                   "set -m\n" +
                       feed_log_parts({"Severity = 0.\r\n" + entries(0, 30) + filler(70000), entries(30, 3) + filler(70000),
                                       entries(33, 1)}) +
                       "printf '\\033[H\\033[2J'\n" + logsift() + "\n" +
                       (c.stopped ? ": > '" + path("stopped") + "'\nwhile [ ! -e '" + path("go") +
                                        "' ]; do sleep 0.05; done\nfg\n"
                                  : std::string()) +
                       save_status(path("rc")) + "printf '%s\\n' '" + mark + "'\n",
                   "bash");
        ASSERT_TRUE(wait_shown("SUPERVISOR (29)"));
        if (c.stopped) {
            pane->key("C-z");
            ASSERT_TRUE(wait_file("stopped")) << pane->text();
        }
        pane->tmux("resize-window -x " + std::to_string(c.to_cols) + " -y " + std::to_string(c.to_rows));
        ASSERT_TRUE(wait_for([&] { return pane->rows().size() == static_cast<size_t>(c.to_rows); }));
        if (c.stopped) support::write_file(path("go"), "");
        let_part_go(1);
        ASSERT_TRUE(wait_shown("(32)")) << pane->text();
        let_part_go(2);
        ASSERT_TRUE(wait_file("rc")) << pane->text();
        EXPECT_EQ(read("rc"), "0\n");
        ASSERT_TRUE(wait_shown(mark));
        std::vector<std::string> shown = pane->history();
        EXPECT_EQ(shown.back(), mark) << "a row below the shell's line:\n" << pane->text();
        EXPECT_EQ(entry_numbers(run_lines(shown)), zero_to(33)) << pane->text();
        if (c.to_cols < cols)  // the line broken at the new width by the run itself, not wrapped by the terminal
            EXPECT_NE(std::find(shown.begin(), shown.end(), "RVISOR (30)"), shown.end()) << pane->text();
    }
}

}  // namespace
