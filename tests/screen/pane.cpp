#include "pane.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "cp437.h"
#include "support.h"

namespace screen {

namespace {

const char state_format[] =
    "#{scroll_region_upper} #{scroll_region_lower} #{cursor_flag} #{insert_flag} #{wrap_flag} "
    "#{keypad_flag} #{origin_flag}";

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string shell_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
    return out;
}

int panes_made;

// tmux's server is a daemon, outside the test's process tree: a test that
// is killed cannot end it, nor can ctest. A watcher outside the tree (a
// shell of its own, not a copy of the test) ends it once the test has gone,
// which the end of a pipe that only the test holds tells it. Returns that
// end, or -1.
int end_server_with_test(const std::string& socket, const std::string& socket_path) {
    const std::string watch = "cat >/dev/null; env -u TMUX tmux -L " + socket + " kill-server >/dev/null 2>&1; rm -f " +
                              quoted(socket_path);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        if (fork() != 0) _exit(0);  // the watcher is init's, not the test's
        setsid();
        int null = open("/dev/null", O_RDWR);
        dup2(ends[0], 0), dup2(null, 1), dup2(null, 2);
        for (int fd = 3; fd < 1024; ++fd) close(fd);  // ctest's pipes among them: ctest waits for no watcher
        execl("/bin/sh", "sh", "-c", watch.c_str(), static_cast<char*>(nullptr));
        _exit(1);
    }
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return -1;
    }
    waitpid(child, nullptr, 0);
    return ends[1];
}

}  // namespace

bool wait_for(const std::function<bool()>& ready, int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string file_or_empty(const std::string& path) {
    return access(path.c_str(), R_OK) == 0 ? support::read_file(path) : "";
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

std::string as_terminal_text(const std::string& cells) {
    std::string text;
    for (unsigned char b : cells) text += support::cp437_utf8_glyph(b);
    return rstrip(text);
}

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

Pane::Pane() : socket_("logsift-screen-" + std::to_string(getpid()) + "-" + std::to_string(++panes_made)) {}

// tmux leaves its socket behind when the server ends: it goes too.
Pane::~Pane() {
    if (!started_) return;
    tmux("kill-server >/dev/null 2>&1");
    if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
    if (watcher_ >= 0) close(watcher_);
}

bool Pane::start(int rows, int cols, const std::string& script, const std::string& shell) {
    started_ = true;
    // The run sees the pane's own terminal type, whatever the test's is, and
    // a UTF-8 locale, whatever the test's is: the glyphs are UTF-8 there.
    std::string command = "env -u TMUX LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f /dev/null new-session -d -x " +
                          std::to_string(cols) + " -y " + std::to_string(rows) + " " +
                          quoted(shell + " " + quoted(script)) + " && echo started";
    if (shell_output(command) != "started\n") return false;
    std::string where = tmux("display -p '#{socket_path}'");
    if (!where.empty() && where.back() == '\n') where.pop_back();
    socket_path_ = where;
    if (socket_path_.empty()) return false;
    watcher_ = end_server_with_test(socket_, socket_path_);
    return watcher_ >= 0;
}

std::string Pane::tmux(const std::string& args) const {
    return shell_output("env -u TMUX LC_ALL=C.UTF-8 tmux -L " + socket_ + " " + args);
}

std::vector<std::string> Pane::rows() const {
    std::vector<std::string> rows = split_lines(tmux("capture-pane -p -N"), "\n");
    for (std::string& r : rows) r = rstrip(r);
    return rows;
}

std::vector<std::string> Pane::history() const {
    std::vector<std::string> lines = split_lines(tmux("capture-pane -p -J -S - -E -"), "\n");
    for (std::string& line : lines) line = rstrip(line);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string Pane::text() const {
    std::string all;
    for (const std::string& r : rows()) all += r + "\n";
    return all;
}

std::string Pane::state() const { return tmux(std::string("display -p '") + state_format + "'"); }

void Pane::keys(const std::string& keys) const { tmux("send-keys -l " + quoted(keys)); }

void Pane::key(const std::string& name) const { tmux("send-keys " + name); }

std::string Pane::state_function() {
    return std::string("state() { tmux display -p '") + state_format + "' > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"; }\n";
}

}  // namespace screen
