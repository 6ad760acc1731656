// clockpush's key read at the /b warning on a Linux terminal, as function
// 08h reads on DOS: a key typed before the prompt is taken; Ctrl-Z stops
// the run with the terminal given back and fg brings the prompt back to
// its wait; an interrupt that the parent ignored stays ignored; a key of
// several bytes is read whole.
#include "terminal_run.h"

#include <sstream>

namespace {

using namespace screen;

constexpr int rows = 30, cols = 100;
const char prompt_end[] = "any other key to cancel....";

class PromptOnTerminal : public TerminalRun {
protected:
    void SetUp() override {
        TerminalRun::SetUp();
        if (dir.empty()) return;
        support::write_file(path("ws.netsim"), support::read_file(EXAMPLES_DIR "/server-ahead.netsim"));
    }
    // The shell words that run clockpush /b on the workstation with the server ahead.
    std::string clockpush() const { return "NETSIM='" + path("ws.netsim") + "' '" CLOCKPUSH_EXE "' /b"; }
    std::string value(const std::string& key) const {
        std::istringstream file(read("ws.netsim"));
        for (std::string line; std::getline(file, line);)
            if (line.rfind(key + " = ", 0) == 0) return line.substr(key.size() + 3);
        return "";
    }
    std::string keep_stty(const std::string& name) const {
        return "stty -g > '" + path(name) + ".tmp' && mv '" + path(name) + ".tmp' '" + path(name) + "'\n";
    }
    int cursor_column() const { return std::atoi(pane->tmux("display -p '#{cursor_x}'").c_str()); }
};

// DOS's function 08h takes a key that waits in the keyboard buffer.
TEST_F(PromptOnTerminal, KeyTypedBeforeThePromptIsTaken) {
    run_script(rows, cols,
               "echo ready\n"
               "while [ ! -e '" + path("go") + "' ]; do sleep 0.05; done\n" + clockpush() + "\n" +
                   save_status(path("rc")));
    ASSERT_TRUE(wait_shown("ready"));
    int before = cursor_column();
    pane->keys(" ");
    ASSERT_TRUE(wait_for([&] { return cursor_column() != before; })) << "the space is in the terminal's input";
    support::write_file(path("go"), "");
    ASSERT_TRUE(wait_file("rc")) << "the prompt still waits:\n" << pane->text();
    EXPECT_EQ(read("rc"), "0\n");
    EXPECT_EQ(value("sets"), "1");
}

// Ctrl-Z at the warning stops the run with the terminal as it was found;
// after fg the prompt waits for its key again, and the space sets.
TEST_F(PromptOnTerminal, CtrlZStopsAndFgWaitsForTheKeyAgain) {
    run_script(rows, cols,
               "set -m\n" + keep_stty("before.stty") + clockpush() + "\n" + keep_stty("stopped.stty") +
                   "while [ ! -e '" + path("go") + "' ]; do sleep 0.05; done\n"
                   "fg\n" + save_status(path("rc")) + keep_stty("after.stty"),
               "bash");
    ASSERT_TRUE(wait_shown(prompt_end));
    pane->key("C-z");
    ASSERT_TRUE(wait_file("stopped.stty")) << "Ctrl-Z did not stop the run";
    EXPECT_EQ(read("stopped.stty"), read("before.stty"));
    EXPECT_NE(value("sets"), "1") << "no set while stopped";

    support::write_file(path("go"), "");
    pane->keys(" ");  // waits in the terminal's input if fg has not brought the run back yet
    ASSERT_TRUE(wait_file("after.stty")) << pane->text();
    EXPECT_EQ(read("rc"), "0\n");
    EXPECT_EQ(value("sets"), "1");
    EXPECT_EQ(read("after.stty"), read("before.stty"));
}

// A key that the terminal sends as several bytes is one key: it cancels the
// set as any other key does, and none of its bytes is left for the shell.
// Outside a UTF-8 locale a byte is a key, and the bytes typed after it are
// the shell's.
TEST_F(PromptOnTerminal, KeyOfSeveralBytesIsReadWhole) {
    enum How { named, typed, hex };
    struct Case {
        const char* name;
        std::string key;  // as tmux names it, typed as it stands, or its bytes in hexadecimal
        How how;
        const char* locale;
        const char* left;  // what the shell gets
    } cases[] = {
        {"arrow", "Up", named, "C.UTF-8", ""},
        {"function key", "F5", named, "C.UTF-8", ""},
        {"F1 as ESC O P", "F1", named, "C.UTF-8", ""},
        {"the Linux console's F1, ESC [ [ A", "1b 5b 5b 41", hex, "C.UTF-8", ""},
        {"UTF-8 character", "\xc3\xa9", typed, "C.UTF-8", ""},
        {"8-bit locale: a byte, then two keys", "e9 78 79", hex, "C", "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget({"rc", "left"});
        support::write_file(path("ws.netsim"), support::read_file(EXAMPLES_DIR "/server-ahead.netsim"));
        run_script(rows, cols,
                   "LC_ALL=" + std::string(c.locale) + " " + clockpush() + "\n" + save_status(path("rc")) +
                       "stty -icanon -echo min 0 time 5; head -c 64 > '" + path("left.tmp") + "'; mv '" +
                       path("left.tmp") + "' '" + path("left") + "'\n");
        ASSERT_TRUE(wait_shown(prompt_end));
        if (c.how == named) pane->key(c.key);
        else if (c.how == typed) pane->keys(c.key);
        else pane->tmux("send-keys -H " + c.key);
        ASSERT_TRUE(wait_file("left")) << pane->text();
        EXPECT_EQ(read("rc"), "2\n") << "the key cancels";
        EXPECT_NE(value("sets"), "1") << "the key cancels";
        EXPECT_EQ(read("left"), c.left) << "left for the shell";
    }
}

// `trap '' INT` before the run: Ctrl-C and QUIT at the prompt do nothing,
// and the key still decides.
TEST_F(PromptOnTerminal, InterruptIgnoredAtTheStartStaysIgnored) {
    run_script(rows, cols,
               "(trap '' INT QUIT; sh -c 'echo $$ > \"" + path("pid") + "\"; exec " +
                   "env NETSIM=\"" + path("ws.netsim") + "\" \"" CLOCKPUSH_EXE "\" /b')\n" + save_status(path("rc")));
    ASSERT_TRUE(wait_shown(prompt_end));
    ASSERT_TRUE(wait_file("pid"));
    int run = std::atoi(read("pid").c_str());
    ASSERT_GT(run, 1);
    kill(run, SIGINT);
    kill(run, SIGQUIT);
    pane->keys(" ");
    ASSERT_TRUE(wait_file("rc")) << pane->text();
    EXPECT_EQ(read("rc"), "0\n");
    EXPECT_EQ(value("sets"), "1");
}

}  // namespace
