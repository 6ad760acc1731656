// logsift on a console must show the log's bytes as screen characters and
// let only the console controls act: on DOS on the text screen, on Linux on
// a terminal. Both are read back and compared with a model of the screen
// fed with the same run's redirected output; the bottom row is never written
// and a terminal is left as it was found.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "cp437.h"
#include "dos_test.h"
#include "screen_model.h"
#include "support.h"

namespace {

const std::string workstation =
    "dos_version = 6.20\n"
    "pc_clock = 1995-03-14 09:05:09.00\n";

// A log whose lines carry what a terminal must never receive raw: escape
// sequences, other control bytes, bytes above 7Fh; a line longer than any
// row; a tab; the cursor controls; and enough matches to scroll the screen.
std::string hostile_log() {
    std::string log = "Severity = 0.\r\n";
    log += "1.1.110 Time changed \x1b]0;retitled\x07 and \x1b[2J\x1b[H cleared\r\n";
    log += "ctl \x01\x02\x03\x0e\x0f\x10\x7f high \x80\x9a\xb0\xb1\xb2\xdb\xe1\xfe\xff end\r\n";
    log += "1.1.110 tab\there, right\x1c\x1c!, left\x1d?, up\x1e^ and down\x1f_\r\n";
    log += "1.1.110 " + std::string(150, 'L') + "\r\n";
    for (int i = 0; i < 8; ++i) {
        log += "11-03-95 09:0" + std::to_string(i) + ":00  Server FS1\r\n";
        log += "1.1.110 Network time was changed by SUPERVISOR (" + std::to_string(i) + ")\r\n";
    }
    return log;
}

// logsift's redirected output for the log on the Linux build.
std::string redirected_output(const std::string& dir) {
    support::RunOptions options;
    options.cwd = dir + "/LOG";
    options.env = {{"NETSIM", dir + "/WS.NET"}};
    support::RunResult r = support::run(LOGSIFT_EXE, {}, options);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

std::string prepare(const std::string& dir) {
    support::write_file(dir + "/WS.NET", workstation);
    std::system(("mkdir -p " + dir + "/LOG").c_str());
    support::write_file(dir + "/LOG/SYS$LOG.ERR", hostile_log());
    return redirected_output(dir);
}

std::vector<std::string> split_lines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
        lines.push_back(text.substr(at, next - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// --- DOS: LOGSIFT.COM on the console in DOSBox

class DosScreen : public support::DosTest {
protected:
    DosScreen() : DosTest(DOS_BIN_DIR, {"LOGSIFT.COM", "NETSIM.COM", "PROBE.COM", "SCRSAVE.COM"}) {}
};

TEST_F(DosScreen, ShowsTheLogAsTheModelSaysAndLeavesTheBottomRow) {
    std::string redirected = prepare(dir);
    // From the top of a cleared screen, and from the bottom row, where a
    // prompt usually leaves the cursor.
    support::run_dosbox(dir, {"NETSIM.COM WS.NET > NUL",
                              "CLS", "PROBE.COM mark > NUL", "CD LOG", "..\\LOGSIFT.COM", "CD ..",
                              "SCRSAVE.COM TOP.TXT",
                              "CLS", "PROBE.COM markend > NUL", "CD LOG", "..\\LOGSIFT.COM", "CD ..",
                              "SCRSAVE.COM BOTTOM.TXT"});
    struct Case {
        const char* file;
        int start_row;
    } cases[] = {{"TOP.TXT", 0}, {"BOTTOM.TXT", 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        support::ScreenModel model(25, 80, c.start_row, 0, std::string(80, '#'));
        model.write(redirected);
        std::vector<std::string> screen = split_lines(support::read_file(dir + "/" + c.file), "\r\n");
        ASSERT_EQ(screen.size(), 26u);
        for (int r = 0; r < 25; ++r) EXPECT_EQ(screen[r], model.cells[r]) << "row " << r;
        EXPECT_EQ(screen[24], std::string(80, '#'));
        EXPECT_EQ(screen[25], "cursor " + std::to_string(model.row) + " " + std::to_string(model.col));
    }
}

// --- Linux: logsift on a terminal, under tmux

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string shell_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
    return out;
}

std::string as_terminal_text(const std::string& cells) {
    std::string text;
    for (unsigned char b : cells) text += cp437_utf8[b];
    return rstrip(text);
}

struct TerminalSize {
    int rows, cols;
};

class TerminalScreen : public ::testing::TestWithParam<TerminalSize> {
protected:
    void SetUp() override {
        if (!have_tmux()) {
            if (support::in_ci()) FAIL() << "tmux is missing";
            GTEST_SKIP() << "tmux is not installed";
        }
        dir = support::make_temp_dir();
        socket = "logsift-screen-" + std::to_string(getpid());
    }
    void TearDown() override {
        std::system(("tmux -L " + socket + " kill-server >/dev/null 2>&1").c_str());
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    std::string tmux(const std::string& args) { return shell_output("tmux -L " + socket + " " + args); }
    std::string dir, socket;
};

TEST_P(TerminalScreen, ShowsTheLogAsTheModelSaysAndGivesTheTerminalBack) {
    const TerminalSize size = GetParam();
    std::string redirected = prepare(dir);
    std::string marker(size.cols, '#');
    // The state a run must give back: line discipline, scrolling region,
    // cursor and modes.
    const std::string state =
        "tmux display -p '#{scroll_region_upper} #{scroll_region_lower} #{cursor_flag} "
        "#{insert_flag} #{wrap_flag} #{keypad_flag} #{origin_flag}'";
    support::write_file(dir + "/run.sh",
                        "printf '\\033[" + std::to_string(size.rows) + ";1H" + marker + "\\033[1;1H'\n"
                        "stty -g > " + dir + "/stty.before\n" + state + " > " + dir + "/state.before\n"
                        "cd " + dir + "/LOG && NETSIM=" + dir + "/WS.NET " LOGSIFT_EXE "\n"
                        "echo $? > " + dir + "/rc.tmp && mv " + dir + "/rc.tmp " + dir + "/rc\n"
                        "stty -g > " + dir + "/stty.after\n" + state + " > " + dir + "/state.after\n"
                        "sleep 60\n");
    tmux("new-session -d -x " + std::to_string(size.cols) + " -y " + std::to_string(size.rows) +
         " 'sh " + dir + "/run.sh'");
    for (int i = 0; i < 100 && access((dir + "/state.after").c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(support::read_file(dir + "/rc"), "0\n");

    std::vector<std::string> pane = split_lines(tmux("capture-pane -p -N"), "\n");
    ASSERT_EQ(pane.size(), static_cast<size_t>(size.rows));
    support::ScreenModel model(size.rows, size.cols, 0, 0, marker);
    model.write(redirected);
    for (int r = 0; r < size.rows; ++r)
        EXPECT_EQ(rstrip(pane[r]), as_terminal_text(model.cells[r])) << "row " << r;
    EXPECT_EQ(rstrip(pane[size.rows - 1]), marker) << "the bottom row is never written";

    EXPECT_EQ(support::read_file(dir + "/stty.after"), support::read_file(dir + "/stty.before"));
    EXPECT_EQ(support::read_file(dir + "/state.after"), support::read_file(dir + "/state.before"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalScreen,
                         ::testing::Values(TerminalSize{25, 80}, TerminalSize{20, 60}),
                         [](const auto& info) {
                             return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
