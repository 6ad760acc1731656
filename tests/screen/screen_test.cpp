// logsift on a console must show the log's bytes as screen characters and
// let only the console controls act: on DOS on the text screen, whose
// bottom row is never written; on Linux on a terminal of any size, which
// scrolls its whole window and is left as it was found. Both are read back
// and compared with a model of the screen fed with the same run's
// redirected output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "dos_test.h"
#include "dosbox.h"
#include "logs.h"
#include "pane.h"
#include "screen_model.h"
#include "support.h"

namespace {

using screen::as_terminal_text;
using screen::split_lines;

std::string prepare_hostile(const std::string& dir, int matches, int long_line = 158) {
    screen::prepare(dir, screen::hostile_log(matches, long_line));
    support::RunResult r = screen::redirected(dir);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

// --- DOS: LOGSIFT.COM on the console in DOSBox

class DosScreen : public support::DosTest {
protected:
    DosScreen() : DosTest(DOS_BIN_DIR, {"LOGSIFT.COM", "NETSIM.COM", "PROBE.COM", "SCRSAVE.COM"}) {}
};

TEST_F(DosScreen, ShowsTheLogAsTheModelSaysAndLeavesTheBottomRow) {
    std::string redirected = prepare_hostile(dir, 8);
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

struct TerminalSize {
    int rows, cols;
    int matches;    // entries in the log: enough to scroll every row of the window
    int long_line;  // the long line's length: more than a row
};

void PrintTo(const TerminalSize& s, std::ostream* os) {
    *os << s.cols << "x" << s.rows << ", " << s.matches << " entries, a line of " << s.long_line;
}

class TerminalScreen : public ::testing::TestWithParam<TerminalSize> {
protected:
    void SetUp() override {
        if (!screen::have_tmux()) {
            if (support::in_ci()) FAIL() << "tmux is missing";
            GTEST_SKIP() << "tmux is not installed";
        }
        dir = support::make_temp_dir();
    }
    void TearDown() override {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string dir;
};

TEST_P(TerminalScreen, ShowsTheLogAsTheModelSaysAndSetsNothing) {
    const TerminalSize size = GetParam();
    std::string redirected = prepare_hostile(dir, size.matches, size.long_line);
    std::string marker(size.cols, '#');
    // The state a run must leave as it found it: line discipline, scrolling region,
    // cursor and modes.
    support::write_file(dir + "/run.sh",
                        screen::Pane::state_function() +
                        "printf '\\033[" + std::to_string(size.rows) + ";1H" + marker + "\\033[1;1H'\n"
                        "stty -g > " + dir + "/stty.before; state " + dir + "/state.before\n"
                        "(" + screen::logsift_command(dir) + ")\n"
                        "echo $? > " + dir + "/rc.tmp && mv " + dir + "/rc.tmp " + dir + "/rc\n"
                        "stty -g > " + dir + "/stty.after; state " + dir + "/state.after\n"
                        "sleep 60\n");
    screen::Pane pane;
    ASSERT_TRUE(pane.start(size.rows, size.cols, dir + "/run.sh"));
    ASSERT_TRUE(screen::wait_for([&] { return screen::exists(dir + "/state.after"); }));
    ASSERT_EQ(support::read_file(dir + "/rc"), "0\n");

    support::TerminalModel model(size.rows, size.cols, 0, 0, marker);
    model.write(redirected);
    std::vector<std::string> expected;
    for (const std::string& row : model.cells) expected.push_back(as_terminal_text(row));
    screen::wait_for([&] { return pane.rows() == expected; }, 3000);
    std::vector<std::string> shown = pane.rows();
    ASSERT_EQ(shown.size(), static_cast<size_t>(size.rows));
    for (int r = 0; r < size.rows; ++r) EXPECT_EQ(shown[r], expected[r]) << "row " << r;
    EXPECT_EQ(pane.tmux("display -p '#{cursor_y} #{cursor_x}'"),
              std::to_string(model.row) + " " + std::to_string(model.col) + "\n");

    EXPECT_EQ(support::read_file(dir + "/stty.after"), support::read_file(dir + "/stty.before"));
    EXPECT_EQ(support::read_file(dir + "/state.after"), support::read_file(dir + "/state.before"));
}

// Wider and taller than 255: the terminal's own size, not a byte's worth.
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalScreen,
                         ::testing::Values(TerminalSize{25, 80, 8, 158}, TerminalSize{20, 60, 8, 158},
                                           TerminalSize{30, 300, 8, 290}, TerminalSize{300, 80, 160, 158}),
                         [](const auto& info) {
                             return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
