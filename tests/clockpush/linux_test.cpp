// The clockpush program on Linux over a simulated workstation: the shared
// scenarios, bad workstation files, the examples with running clocks, and
// the key read at a real terminal.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <csignal>

#include "case_names.h"
#include "scenarios.h"
#include "support.h"

using namespace clockpush_scenarios;

namespace {

const std::string clockpush = CLOCKPUSH_EXE;

struct Ran {
    support::RunResult result;
    std::string file;  // the workstation file after the run
};

void remove_dir(const std::string& dir) { std::system(("rm -rf '" + dir + "'").c_str()); }

Ran run_on(const std::string& workstation, const char* option, const std::string& keys) {
    std::string dir = support::make_temp_dir();
    std::string path = dir + "/ws.netsim";
    support::write_file(path, workstation);
    support::RunOptions options;
    options.env = {{"NETSIM", path}};
    options.input = keys;
    options.feed_input = true;
    std::vector<std::string> args;
    if (option) args.push_back(option);
    Ran ran{support::run(clockpush, args, options), support::read_file(path)};
    remove_dir(dir);
    return ran;
}

class Scenarios : public ::testing::TestWithParam<Scenario> {};

// The outcome: the output, the exit code and the workstation.
TEST_P(Scenarios, Outcome) {
    const Scenario& s = GetParam();
    Ran ran = run_on(s.workstation, s.option, s.keys);
    EXPECT_EQ(ran.result.out, s.out);
    EXPECT_EQ(ran.result.err, "");
    EXPECT_EQ(ran.result.code, s.code);
    expect_keys_after(s, ran.file);
}

INSTANTIATE_TEST_SUITE_P(Linux, Scenarios, ::testing::ValuesIn(scenarios()), support::CaseName());

TEST(Workstation, BadFileStopsTheRunBeforeIt) {
    struct Case {
        std::string text;
        std::string message;  // part of what standard error says
    };
    const Case cases[] = {
        {"shell = loaded\nno_such_key = 1\n", "line 2"},
        {"shell = loaded\nshell = absent\n", "line 2"},
        {"dos_version = six\n", "line 1"},
        {"shell = loaded\nserver_offset = 5\nserver_clock = 1995-03-14 09:05:07\n", "ws.netsim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ran ran = run_on(c.text, nullptr, "");
        EXPECT_EQ(ran.result.code, 8);
        EXPECT_EQ(ran.result.out, "");
        EXPECT_NE(ran.result.err.find(c.message), std::string::npos) << ran.result.err;
        EXPECT_EQ(ran.file, c.text);  // nothing was asked, nothing recorded
    }
}

TEST(Workstation, MissingFileStopsTheRun) {
    std::string dir = support::make_temp_dir();
    support::RunOptions options;
    options.env = {{"NETSIM", dir + "/none.netsim"}};
    support::RunResult r = support::run(clockpush, {}, options);
    remove_dir(dir);
    EXPECT_EQ(r.code, 8);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("none.netsim"), std::string::npos) << r.err;
}

// With NETSIM unset nothing can answer for the shell: standard output as a
// PC without one shows it, and one line on standard error says what to do.
// A workstation file without a shell is the user's choice: nothing is said.
TEST(Workstation, NoFileMeansNoShellAndSaysHowToSimulateOne) {
    const std::string hint =
        "clockpush: no NetWare shell on Linux: set NETSIM to a workstation file to simulate one (see clockpush(1))\n";
    std::string dir = support::make_temp_dir();
    support::write_file(dir + "/no-shell.netsim", "shell = absent\n");
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool netsim_set;
        std::string out, err;
        int code;
    } cases[] = {
        {"no option", {}, false, banner + no_shell, hint, 2},
        {"invisible", {"/i"}, false, "", hint, 2},
        {"a usage error asks for no shell", {"/x"}, false, usage, "", 4},
        {"a file without a shell", {}, true, banner + no_shell, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        support::RunOptions options;
        if (c.netsim_set) options.env = {{"NETSIM", dir + "/no-shell.netsim"}};
        else options.unset = {"NETSIM"};
        support::RunResult r = support::run(clockpush, c.args, options);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.code, c.code);
    }
    remove_dir(dir);
}

// The examples, whose server clocks run with the PC's: after the set the
// server reads the PC's time (to within the second that may tick meanwhile).
std::string example(const char* name) {
    return support::read_file(std::string(EXAMPLES_DIR) + "/" + name);
}

void expect_server_now_agrees(const std::string& file) {
    std::optional<std::string> offset = file_value(file, "server_offset");
    ASSERT_TRUE(offset) << file;
    int seconds = std::atoi(offset->c_str());
    EXPECT_LE(std::abs(seconds), 1) << file;
}

TEST(Examples, ServerBehindIsSet) {
    Ran ran = run_on(example("workstation.netsim"), nullptr, "");
    EXPECT_EQ(ran.result.code, 0) << ran.result.err;
    EXPECT_EQ(ran.result.out.rfind(banner + headers, 0), 0u) << ran.result.out;
    EXPECT_NE(ran.result.out.find(status_line(successful)), std::string::npos);
    EXPECT_EQ(file_value(ran.file, "sets").value_or(""), "1");
    expect_server_now_agrees(ran.file);
}

TEST(Examples, ServerAheadAsksFirst) {
    Ran cancelled = run_on(example("server-ahead.netsim"), "/b", "q");
    EXPECT_EQ(cancelled.result.code, 2);
    EXPECT_NE(cancelled.result.out.find(warning), std::string::npos) << cancelled.result.out;
    EXPECT_EQ(file_value(cancelled.file, "sets").value_or("0"), "0");
    EXPECT_EQ(file_value(cancelled.file, "server_offset").value_or(""), "300");

    Ran set = run_on(example("server-ahead.netsim"), "/b", " ");
    EXPECT_EQ(set.result.code, 0);
    EXPECT_EQ(file_value(set.file, "sets").value_or(""), "1");
    expect_server_now_agrees(set.file);
}

// At a terminal: the prompt is on the screen before the wait, the key is
// not echoed, and the terminal is left in the state it was found in.
std::string file_or_empty(const std::string& path) {
    return access(path.c_str(), R_OK) == 0 ? support::read_file(path) : "";
}

class Terminal : public ::testing::Test {
protected:
    std::string dir, socket;
    std::unique_ptr<support::WhenGone> end_server;

    void SetUp() override {
        if (support::run("/bin/sh", {"-c", "command -v tmux"}).code != 0) {
            if (std::getenv("CI")) FAIL() << "tmux is missing";
            GTEST_SKIP() << "tmux is not installed";
        }
        dir = support::make_temp_dir();
        socket = dir + "/tmux.sock";
        // tmux's server is a daemon: a test killed for its time would leave it.
        end_server = std::make_unique<support::WhenGone>(
            std::vector<std::string>{"env", "-u", "TMUX", "tmux", "-S", socket, "kill-server"});
    }
    void TearDown() override {
        if (!socket.empty()) tmux({"kill-server"});
        if (!dir.empty()) remove_dir(dir);
    }
    support::RunResult tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"-S", socket});
        return support::run("tmux", args);
    }
    std::string screen() { return tmux({"capture-pane", "-p", "-t", "run"}).out; }

    bool wait_for(const std::function<bool()>& ready) {
        for (int i = 0; i < 200; ++i) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Runs clockpush /b on the terminal, answers the prompt with key, and
    // returns the exit code; the screen is left in shown.
    // A key named by tmux (such as C-c) rather than typed goes with named.
    int run_at_terminal(const std::string& key, std::string& shown, std::string& before,
                        std::string& after, bool named = false) {
        support::write_file(dir + "/ws.netsim", fs1(ahead));
        // The shell outlives a Ctrl-C (a trap, unlike an ignored signal, is
        // not handed on to clockpush) to tell how clockpush ended.
        std::string script = "trap true INT; cd '" + dir + "'; stty -g > before; NETSIM=ws.netsim '" +
                             clockpush + "' /b; echo $? > code; stty -g > after; sleep 60";
        support::write_file(dir + "/run.sh", script);
        EXPECT_EQ(tmux({"new-session", "-d", "-s", "run", "-x", "100", "-y", "50", "sh " + dir + "/run.sh"})
                      .code,
                  0);
        EXPECT_TRUE(wait_for([&] { return screen().find("any other key to cancel....") != std::string::npos; }))
            << screen();
        if (named)
            tmux({"send-keys", "-t", "run", key});
        else
            tmux({"send-keys", "-t", "run", "-l", key});
        bool done = wait_for([&] { return !file_or_empty(dir + "/after").empty(); });
        EXPECT_TRUE(done) << screen();
        shown = screen();
        before = file_or_empty(dir + "/before");
        after = file_or_empty(dir + "/after");
        return std::atoi(file_or_empty(dir + "/code").c_str());
    }
};

TEST_F(Terminal, OtherKeyCancelsWithoutEcho) {
    std::string shown, before, after;
    EXPECT_EQ(run_at_terminal("x", shown, before, after), 2);
    size_t prompt = shown.find("any other key to cancel....");
    ASSERT_NE(prompt, std::string::npos) << shown;
    EXPECT_EQ(shown.find('x', prompt), std::string::npos) << shown;  // the key was not echoed
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before);
}

TEST_F(Terminal, SpaceSets) {
    std::string shown, before, after;
    EXPECT_EQ(run_at_terminal(" ", shown, before, after), 0);
    EXPECT_NE(shown.find("'95 09:05:09 250"), std::string::npos) << shown;  // the second table
    EXPECT_EQ(after, before);
    EXPECT_EQ(file_value(support::read_file(dir + "/ws.netsim"), "sets").value_or(""), "1");
}

// Ctrl-C at the prompt ends the run as an interrupt, with no set sent and
// the terminal as it was.
TEST_F(Terminal, CtrlCEndsWithoutASet) {
    std::string shown, before, after;
    EXPECT_EQ(run_at_terminal("C-c", shown, before, after, true), 128 + SIGINT);
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before);
    EXPECT_EQ(file_value(support::read_file(dir + "/ws.netsim"), "sets").value_or(""), "0");
    EXPECT_EQ(file_value(support::read_file(dir + "/ws.netsim"), "last_set"), std::nullopt);
}

}  // namespace
