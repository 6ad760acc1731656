#include "pane.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "cp437.h"
#include "support.h"

namespace screen {

namespace {

// Shared by state() and state_function(), so a state saved by a script compares equal to one read
// here. It opens with the scrolling region's first and last row, counted from 0, and stands inside
// single quotes, so it must hold none.
const char state_format[] =
    "#{scroll_region_upper} #{scroll_region_lower} #{cursor_flag} #{insert_flag} #{wrap_flag} "
    "#{keypad_flag} #{origin_flag}";

// A single quote cannot stand inside single quotes, so each one closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Returns standard output only, and drops the exit status; a caller that must know of success
// needs the command to print something, as start does with its echo.
std::string shell_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
    return out;
}

}  // namespace

// The condition is tested before the clock, so it gets at least one try even with a timeout of 0.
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

// "a\n\nb\n" gives "a", "" and "b": empty lines inside are kept, a final end adds none. end must
// not be empty, or the search would never advance.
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
    // Unsigned, so that bytes above 7Fh do not turn negative where char is signed.
    for (unsigned char b : cells) text += support::cp437_utf8_glyph(b);
    return rstrip(text);
}

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

Pane::Pane() = default;

// At once, so that nothing of the pane outlives its test; the watcher then
// finds nothing left to end, and the socket goes with its folder.
Pane::~Pane() {
    if (started_) tmux("kill-server >/dev/null 2>&1");
}

// The server's socket in a folder of the test's own, so that it goes with
// the folder whatever happens. tmux is a daemon, outside the test's
// processes: a test that is killed (ctest's time-out) could not end it,
// nor could ctest, so a watcher does once the pane has gone, and takes the
// socket away, which tmux leaves behind.
bool Pane::start(int rows, int cols, const std::string& script, const std::string& shell) {
    started_ = true;
    socket_path_ = support::make_temp_dir() + "/tmux";
    end_server_ = std::make_unique<support::WhenGone>(std::vector<std::string>{
        "sh", "-c", "env -u TMUX tmux -S \"$0\" kill-server 2>/dev/null; rm -f \"$0\"", socket_path_});
    if (!end_server_->watching()) return false;
    // The run sees the pane's own terminal type, whatever the test's is, and
    // a UTF-8 locale, whatever the test's is: the glyphs are UTF-8 there.
    std::string command = "env -u TMUX LC_ALL=C.UTF-8 tmux -S " + quoted(socket_path_) +
                          " -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                          " " + quoted(shell + " " + quoted(script)) + " && echo started";
    return shell_output(command) == "started\n";
}

std::string Pane::tmux(const std::string& args) const {
    return shell_output("env -u TMUX LC_ALL=C.UTF-8 tmux -S " + quoted(socket_path_) + " " + args);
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

// With -l the text is typed letter by letter, so "Up" here is two characters, while key("Up") is
// the arrow.
void Pane::keys(const std::string& keys) const { tmux("send-keys -l " + quoted(keys)); }

void Pane::key(const std::string& name) const { tmux("send-keys " + name); }

// The rename at the end means that a test polling for the file never reads it half written.
std::string Pane::state_function() {
    return std::string("state() { tmux display -p '") + state_format + "' > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"; }\n";
}

}  // namespace screen
