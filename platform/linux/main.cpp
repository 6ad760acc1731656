// Process entry of the Linux builds: --help and --version are answered as
// every Linux program answers them; any other argument words become a DOS
// command tail, the workstation file is read, and the program runs.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "linux_help.h"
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

// --help and --version, each the whole command line: what a Linux user
// reaches for first. The DOS program knows neither; there they are usage
// errors (clockpush) or not read at all (logsift). 0 when the text went out.
bool answers_linux_word(int argc, char** argv, int& code) {
    if (argc != 2 || &linux_help == nullptr) return false;
    std::string word = argv[1], text;
    if (word == "--version") {
        text = std::string(linux_help.name) + " " + NETCLOCK_VERSION + "\n";
    } else if (word == "--help") {
        text = std::string(linux_help.usage) +
               " NETSIM names the simulated workstation's file (unset: DOS 5.00, no shell)\n"
               " The manual page: man " + linux_help.name + "\n";
    } else {
        return false;
    }
    write_standard_output(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    flush_standard_output();
    code = standard_output_lost() ? 1 : 0;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    hold_closed_standard_handles();
    start_standard_output();  // SIGPIPE noted as inherited, then ignored: files.cpp decides what a reader gone ends
    if (argc > 0) {
        const char* slash = std::strrchr(argv[0], '/');
        program_name = slash ? slash + 1 : argv[0];
    }
    int code;
    if (answers_linux_word(argc, argv, code)) return finish_standard_output(code);
    std::string tail = command_tail(argc, argv);
    workstation_start();
    code = program_main(tail.data(), static_cast<uint16_t>(tail.size()));
    return finish_standard_output(code);
}
