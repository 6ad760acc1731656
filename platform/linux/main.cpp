// Process entry of the Linux builds: the argument words become a DOS command
// tail, the workstation file is read, and the program runs.
#include <cstdlib>
#include <cstring>
#include <string>

#include "personality.h"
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

}  // namespace

int main(int argc, char** argv) {
    std::string tail = command_tail(argc, argv);
    workstation_start();
    int code = program_main(tail.data(), static_cast<uint16_t>(tail.size()));
    flush_standard_output();
    return code;
}
