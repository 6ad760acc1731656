// A run on a terminal under tmux: a temporary folder, a script run in a
// pane, and a log that logsift reads from a pipe, its tail held back until
// the test lets it go, so that a run can be caught halfway.
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "dosbox.h"
#include "logs.h"
#include "pane.h"
#include "screen_model.h"
#include "support.h"

namespace screen {

class TerminalRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_tmux()) {
            if (support::in_ci()) FAIL() << "tmux is missing";
            GTEST_SKIP() << "tmux is not installed";
        }
        std::signal(SIGPIPE, SIG_IGN);
        dir = support::make_temp_dir();
    }
    void TearDown() override {
        pane.reset();  // the server and its runs end before their folder goes
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Runs the script's body in a pane of the given size; `state FILE`
    // is defined for it.
    void run_script(int rows, int cols, const std::string& body, const std::string& shell = "sh") {
        support::write_file(path("run.sh"), Pane::state_function() + body + "sleep 60\n");
        pane = std::make_unique<Pane>();
        ASSERT_TRUE(pane->start(rows, cols, path("run.sh"), shell));
    }

    bool wait_file(const std::string& name) {
        return wait_for([&] { return exists(path(name)); });
    }
    bool wait_shown(const std::string& text) {
        return wait_for([&] { return pane->text().find(text) != std::string::npos; });
    }
    std::string read(const std::string& name) const { return file_or_empty(path(name)); }
    void forget(std::initializer_list<std::string> names) const {
        for (const std::string& name : names) ::unlink(path(name).c_str());
    }

    // Makes SYS$LOG.ERR a named pipe and returns shell lines that write
    // head into it, then tail once the test calls let_tail_go, then end it.
    std::string feed_log(const std::string& head, const std::string& tail) { return feed_log_parts({head, tail}); }
    // The same in parts: the first at once, each further one once the test
    // lets it go (let_tail_go for the second, let_part_go(2) for the third...).
    std::string feed_log_parts(const std::vector<std::string>& parts) {
        std::string log = log_path(dir);
        ::unlink(log.c_str());
        EXPECT_EQ(mkfifo(log.c_str(), 0644), 0);
        std::string lines = "(";
        for (size_t i = 0; i < parts.size(); ++i) {
            std::string part = path("log.part" + std::to_string(i));
            support::write_file(part, parts[i]);
            if (i > 0) lines += "while [ ! -e '" + path(gate(i)) + "' ]; do sleep 0.05; done; ";
            lines += "cat '" + part + "'; ";
        }
        return lines + ") > '" + log + "' &\n";
    }
    static std::string gate(size_t part) { return part == 1 ? "log.go" : "log.go" + std::to_string(part); }
    void let_part_go(size_t part) { support::write_file(path(gate(part)), ""); }
    void let_tail_go() { support::write_file(path("log.go"), ""); }

    // Shell lines: a clear screen, marker on the bottom row, the cursor home.
    static std::string cleared_with_marker(int rows, const std::string& marker) {
        return "printf '\\033[H\\033[2J\\033[" + std::to_string(rows) + ";1H" + marker + "\\033[1;1H'\n";
    }
    // Shell lines: `NAME` written atomically with the status of the command before.
    static std::string save_status(const std::string& file) {
        return "echo $? > '" + file + ".tmp' && mv '" + file + ".tmp' '" + file + "'\n";
    }

    // The rows that the pane must come to show, compared once it shows
    // them or the time is up.
    void expect_rows(const std::vector<std::string>& expected) {
        wait_for([&] { return pane->rows() == expected; }, 5000);
        std::vector<std::string> shown = pane->rows();
        ASSERT_EQ(shown.size(), expected.size());
        for (size_t r = 0; r < shown.size(); ++r) EXPECT_EQ(shown[r], expected[r]) << "row " << r;
    }
    // The pane must come to show what the terminal model draws of printed,
    // from a clear screen with marker on its bottom row.
    void expect_drawn(int rows, int cols, const std::string& marker, const std::string& printed) {
        support::TerminalModel model(rows, cols, 0, 0, marker);
        model.write(printed);
        expect_rows(terminal_rows(model));
    }
    static std::vector<std::string> terminal_rows(const support::TerminalModel& model) {
        std::vector<std::string> rows;
        for (const std::string& cells : model.cells) rows.push_back(as_terminal_text(cells));
        return rows;
    }
    static std::vector<std::string> plain_rows(int rows, int cols, const std::string& marker,
                                               const std::string& text) {
        std::vector<std::string> shown = support::plain_terminal(rows, cols, marker, text);
        for (std::string& r : shown) r = rstrip(r);
        return shown;
    }

    std::string dir;
    std::unique_ptr<Pane> pane;
};

}  // namespace screen
