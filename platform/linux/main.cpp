// Process entry of the Linux builds: the argument words become a DOS command
// tail, the workstation file is read, and the program runs.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "personality.h"
#include "ending.h"
#include "workstation.h"

namespace {

// DOS keeps at most 126 bytes of command tail.
constexpr size_t tail_limit = 126;

std::string command_tail(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        bool quote = word.empty() || word.find_first_of(" \t") != std::string::npos;
        tail += ' ';
        tail += quote ? '"' + word + '"' : word;
    }
    if (tail.size() > tail_limit) tail.resize(tail_limit);
    return tail;
}

// A standard handle started closed keeps its place with a descriptor that
// takes no writes: output to it fails as output to a closed handle must,
// and no file that the run opens later (the workstation file, its lock, the
// log) can take its number and receive the output.
void hold_closed_standard_handles() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            int held = ::open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) {
                dup2(held, fd);
                ::close(held);
            }
        }
}

}  // namespace

int main(int argc, char** argv) {
    hold_closed_standard_handles();
    start_standard_output();  // SIGPIPE noted as inherited, then ignored: files.cpp decides what a reader gone ends
    if (argc > 0) {
        const char* slash = std::strrchr(argv[0], '/');
        program_name = slash ? slash + 1 : argv[0];
    }
    std::string tail = command_tail(argc, argv);
    workstation_start();
    int code = program_main(tail.data(), static_cast<uint16_t>(tail.size()));
    return finish_standard_output(code);
}
