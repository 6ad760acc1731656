// A PC with a NetWare shell for the fake platform. The simulated workstation
// (netsim.h) answers the DOS clock and version and the shell's requests, as
// it does for the Linux build and NETSIM.COM; on top of it the fake answers
// standard output and the key read, keeps a log of what the program asked,
// fills the reply bytes that the shell leaves alone with a marker, and can
// force the AL of an answer that no workstation file can give.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fake_dos.h"
#include "netsim.h"

namespace clockpush_test {

// Byte that the fake leaves in reply bytes the shell does not write, and
// that tests put into records before a call, so that a field nobody wrote
// stands out.
constexpr uint8_t marker = 0xF6;

struct DosDate {
    uint16_t year;
    uint8_t month, day, weekday;
};
struct DosTime {
    uint8_t hour, minute, second, hundredths;
};

// One request as the program sent it; for E3h also the packet bytes and
// what the reply buffer held on the way in and on the way out.
struct ShellCall {
    std::string name;  // "E3:46", "E7", "F0:01"; DOS functions as "2A", "2C", "30", "08", "44:00"
    DosRequest regs;
    std::vector<uint8_t> request;
    std::vector<uint8_t> reply_preset;
    std::vector<uint8_t> reply;
};

// The FS1 workstation (DOS 6.20, Tuesday 14 March 1995 09:05:09; FS1,
// NetWare 3.12, 250 and 12 connections) with the server's clock given as
// the seven bytes of E7h (95-03-14 09:05:07, a Tuesday), so that a test can
// give any of them.
std::string default_workstation();

struct FakeShell {
    Workstation ws;  // the PC's DOS, the shell and its server

    // Standard input as function 08h answers it: keys, in turn; then, on the
    // console, keys_later, typed while the read waits; then 1Ah. Input
    // status (44h/06h) answers FFh while keys holds one and 00h otherwise,
    // as DOS does for a file that has run out and for a console where no
    // key has been typed yet.
    std::string keys;
    std::string keys_later;
    bool keys_from_file = false;  // standard input redirected to a file
    std::map<std::string, uint8_t> forced_al;  // by request name: AL after the workstation answered
    // Standard output as a disk with room for this many bytes (a write that
    // finds less takes what fits, as DOS does), or as a device that fails
    // every write; -1: room for all.
    long out_room = -1;
    bool out_fails = false;

    // What the run did.
    std::vector<ShellCall> log;
    std::string out;  // standard output, as written
    std::string err;  // standard error

    FakeShell();  // on default_workstation()
    explicit FakeShell(const std::string& workstation);

    // Shorthands for the workstation's values.
    void set_date(const DosDate& date);
    void set_time(const DosTime& time);
    uint8_t* clock();  // the seven bytes that E7h answers, while no set has been taken
    void set_server_name(const std::string& bytes);  // up to 48 bytes, no zero added
    void set_info_counts(uint16_t max, uint16_t in_use);

    void answer(const DosRequest& in, DosReply& out);
    std::vector<std::string> names() const;  // of log, in order
    std::string shell_requests() const;      // E3h, E7h and F0h of log, as the requests key lists them
    std::string state() const;               // the workstation file as the simulator writes it now
};

// Forgets the fake platform's state, every record of the program (as at the
// start of a run) and what shell has logged; shell answers from now on.
void start(FakeShell& shell);

// Text with each "\n" as the fake's line end (CR LF).
std::string dos_lines(const std::string& text);

}  // namespace clockpush_test
