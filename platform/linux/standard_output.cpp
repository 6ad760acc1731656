// Standard output of the Linux personality, gathered behind the write
// requests (standard_output.h).
#include "standard_output.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <unistd.h>

#include "terminal.h"

namespace {

std::string out_buffer;
int output_lost;                // errno of the write that lost standard output; 0 while none has
bool sigpipe_ignored_at_start;  // by the parent: a reader gone then ends nothing

}  // namespace

size_t write_standard_output(const uint8_t* bytes, size_t count) {
    if (output_lost) return 0;  // nothing after a lost part: no output with a hole in it
    size_t waiting = out_buffer.size();
    out_buffer.append(reinterpret_cast<const char*>(bytes), count);
    if (out_buffer.size() < 65536) return count;
    size_t done = flush_standard_output();
    if (!output_lost) return count;
    return done > waiting ? done - waiting : 0;
}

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
    TerminalWrite whole(STDOUT_FILENO);
    size_t done = 0;
    while (done < out_buffer.size() && !output_lost) {
        ssize_t n = ::write(1, out_buffer.data() + done, out_buffer.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        output_lost = n < 0 && errno != EFBIG ? errno : ENOSPC;  // a file-size limit is a full disk
    }
    out_buffer.clear();
    return done;
}

int standard_output_lost() { return output_lost; }

bool standard_output_reader_gone() { return output_lost == EPIPE && !sigpipe_ignored_at_start; }
