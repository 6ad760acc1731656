// Standard output of the Linux personality, gathered behind the write
// requests (standard_output.h).
#include "standard_output.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

#include "glyphs.h"
#include "terminal.h"

namespace {

std::string out_buffer;
int output_lost;                // errno of the write that lost standard output; 0 while none has
bool sigpipe_ignored_at_start;  // by the parent: a reader gone then ends nothing
int on_terminal = -1;           // standard output is a terminal; -1 until asked
bool loss_answered;             // a commit of handle 1 has answered the loss: the program tells it

}  // namespace

size_t write_standard_output(const uint8_t* bytes, size_t count) {
    if (output_lost) return 0;  // nothing after a lost part: no output with a hole in it
    size_t waiting = out_buffer.size();
    if (on_terminal < 0) on_terminal = isatty(STDOUT_FILENO);
    if (on_terminal) append_for_terminal(out_buffer, bytes, count);
    else out_buffer.append(reinterpret_cast<const char*>(bytes), count);
    bool line_end = on_terminal && std::memchr(bytes, '\n', count);  // each line shown at its end, as on the screen
    if (out_buffer.size() < 65536 && !line_end) return count;
    size_t done = flush_standard_output();
    if (!output_lost) return count;
    return done > waiting && !on_terminal ? done - waiting : 0;  // a terminal is shown more bytes than it was given
}

void queue_for_screen(const char* bytes, size_t count) {
    if (!output_lost) out_buffer.append(bytes, count);
}

void before_standard_error() { flush_standard_output(); }

void start_standard_output() {
    struct sigaction inherited;
    sigpipe_ignored_at_start = sigaction(SIGPIPE, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit (ulimit -f) refuses the write, EFBIG, as a full disk
    // would, rather than ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
}

// A full disk or device, a closed handle or a pipe that nobody reads any
// more (SIGPIPE is ignored, so that shows as EPIPE) all lose the output.
size_t flush_standard_output() {
    size_t done = 0;
    if (!output_lost && !out_buffer.empty()) done = write_out(STDOUT_FILENO, out_buffer.data(), out_buffer.size(), output_lost);
    out_buffer.clear();
    return done;
}

int standard_output_lost() { return output_lost; }

bool standard_output_reader_gone() { return output_lost == EPIPE && !sigpipe_ignored_at_start; }

void note_loss_answered() { loss_answered = true; }

bool standard_output_loss_answered() { return loss_answered; }
