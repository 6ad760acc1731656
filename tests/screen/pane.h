// Runs on a real terminal: a tmux server of the test's own (its own socket,
// no configuration) with one pane of a given size, running a shell script.
// Tests poll the pane and the files a script leaves instead of sleeping.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support.h"

namespace screen {

// True once ready() holds, polled for up to timeout_ms.
bool wait_for(const std::function<bool()>& ready, int timeout_ms = 15000);

std::string file_or_empty(const std::string& path);
bool exists(const std::string& path);

std::vector<std::string> split_lines(const std::string& text, const std::string& end);
std::string rstrip(std::string s);
// A row of screen bytes as the terminal shows it: code page 437 in UTF-8.
std::string as_terminal_text(const std::string& cells);

bool have_tmux();

class Pane {
public:
    Pane();
    ~Pane();  // the server and everything in its pane end; its socket goes
              // (and so they do when the test is killed)
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    // Starts the pane running `SHELL SCRIPT`.
    bool start(int rows, int cols, const std::string& script, const std::string& shell = "sh");
    std::string tmux(const std::string& args) const;  // a tmux command's output
    std::vector<std::string> rows() const;            // what the pane shows, right blanks kept off
    std::string text() const;                         // the same, as one text
    // Every line the pane has shown, scrolled off or not, a wrapped line
    // joined, right blanks and the empty rows below the last line kept off.
    std::vector<std::string> history() const;
    std::string state() const;  // scrolling region, cursor and modes, as a script's `state` writes them
    void keys(const std::string& keys) const;   // typed as they stand
    void key(const std::string& name) const;    // a key named by tmux: C-c, C-z, Enter

    // Shell lines for a script: `state FILE` writes the pane's state there,
    // as state() reads it; the file appears whole.
    static std::string state_function();

private:
    std::string socket_path_;
    bool started_ = false;
    std::unique_ptr<support::WhenGone> end_server_;
};

}  // namespace screen
