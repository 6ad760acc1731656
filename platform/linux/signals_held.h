// Signals held off for a while: those of the set wait, and act as soon as
// they are let in again, as they would have acted. The mask is put back as
// it was found, so holds may nest.
#pragma once
#include <csignal>

class SignalsHeld {
public:
    explicit SignalsHeld(const sigset_t& held) { held_ = pthread_sigmask(SIG_BLOCK, &held, &before_) == 0; }
    ~SignalsHeld() { release(); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    void release() {
        if (held_) pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        held_ = false;
    }

private:
    sigset_t before_;
    bool held_ = false;
};
