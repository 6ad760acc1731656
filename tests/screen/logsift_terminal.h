// logsift run on a terminal under tmux, as its own process: the fixture
// of the terminal tests.
#pragma once
#include <fstream>
#include <sstream>

#include "terminal_run.h"

namespace screen {

constexpr int rows = 25, cols = 80;
const std::string marker(cols, '#');

// A process as /proc shows it: R running, S waiting, T stopped; 0 once gone.
inline char process_state(int run) {
    std::ifstream stat("/proc/" + std::to_string(run) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : 0;
}

// True when the process's group has its terminal (/proc's pgrp and tpgid).
inline bool holds_terminal(int run) {
    std::ifstream stat("/proc/" + std::to_string(run) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return false;
    std::istringstream fields(line.substr(name_end + 2));
    std::string state;
    long parent = 0, group = 0, session = 0, tty = 0, terminal_group = -1;
    fields >> state >> parent >> group >> session >> tty >> terminal_group;
    return group > 0 && group == terminal_group;
}

class LogsiftOnTerminal : public TerminalRun {
protected:
    // A script that runs logsift in dir/LOG as its own process, its pid
    // written first to the file named by its argument, if any.
    void write_logsift_script() {
        support::write_file(path("logsift.sh"),
                            "[ -n \"$1\" ] && echo $$ > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n"
                            "cd '" + dir + "/LOG' || exit 99\n"
                            "NETSIM='" + dir + "/WS.NET' exec '" LOGSIFT_EXE "'\n");
    }
    std::string logsift(const std::string& pid_file = "") const {
        return "sh '" + path("logsift.sh") + "'" + (pid_file.empty() ? "" : " '" + path(pid_file) + "'");
    }
    // Shell lines that keep the line discipline and the pane's state as
    // NAME.stty and NAME.state (the state last: tests wait for it).
    std::string keep_state(const std::string& name) const {
        return "stty -g > '" + path(name + ".stty") + "'; state '" + path(name + ".state") + "'\n";
    }
    void expect_state_as_before(const std::string& name) {
        EXPECT_EQ(read(name + ".stty"), read("before.stty")) << name;
        EXPECT_EQ(read(name + ".state"), read("before.state")) << name;
        EXPECT_FALSE(read("before.state").empty());
    }
    int pid(const std::string& file) const { return std::atoi(read(file).c_str()); }
};

}  // namespace screen
