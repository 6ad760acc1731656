// Runs one command with its standard output sent to a file and tells how
// long it took and how much memory it held at most.
//
//   measure OUT DIR -- PROGRAM ARGS...
//
// The command runs in DIR. Prints "SECONDS PEAK_KIB EXIT_CODE": wall-clock
// seconds from the start to the end of the child, its peak resident set
// (wait4's ru_maxrss), and its exit code (128 + N when signal N ended it).
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

// Ended with the process that started it (the benchmark's shell, killed
// when ctest ends the test for its time), and so is the command it times.
void end_with_parent() {
    pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(2);  // gone before the line above
}

int main(int argc, char** argv) {
    end_with_parent();
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: measure OUT DIR -- PROGRAM ARGS...\n");
        return 2;
    }
    int out = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        std::fprintf(stderr, "measure: %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = fork();
    if (child < 0) {
        std::perror("measure: fork");
        return 2;
    }
    if (child == 0) {
        end_with_parent();
        if (dup2(out, 1) < 0 || chdir(argv[2]) != 0) _exit(127);
        execvp(argv[4], argv + 4);
        std::fprintf(stderr, "measure: %s: %s\n", argv[4], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) {
            std::perror("measure: wait4");
            return 2;
        }
    clock_gettime(CLOCK_MONOTONIC, &end);
    double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
    return 0;
}
