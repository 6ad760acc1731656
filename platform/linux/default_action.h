// A signal acting on the run as on a process that has no handler for it.
#pragma once
#include <csignal>
#include <unistd.h>

// sig's default action, with sig let in and raised. Only a stop comes back,
// once the run is continued; any other signal has ended the process.
inline void act_by_default(int sig) {
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    std::raise(sig);
    if (sig != SIGTSTP) _exit(128 + sig);  // not reached
}
