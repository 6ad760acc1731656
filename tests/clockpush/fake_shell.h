// A scripted PC with a NetWare shell for the fake platform: it answers the
// DOS clock and version, the shell's requests, standard output and the key
// read, and keeps a log of what the program asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_dos.h"

namespace clockpush_test {

// Byte that the fake leaves in reply bytes no shell defines, and that tests
// put into records before a call, so that a field nobody wrote stands out.
constexpr uint8_t marker = 0xF6;

struct DosDate {
    uint16_t year;
    uint8_t month, day, weekday;
};
struct DosTime {
    uint8_t hour, minute, second, hundredths;
};

// One shell request as the program sent it: the packet bytes and what the
// reply buffer held on the way in.
struct ShellCall {
    std::string name;  // "E3:46", "E7", "F0:01"; DOS functions as "2A", "2C", "30", "08"
    DosRequest regs;
    std::vector<uint8_t> request;
    std::vector<uint8_t> reply_preset;
};

struct FakeShell {
    // The PC.
    uint8_t dos_major = 6, dos_minor = 20;
    DosDate date{1995, 3, 14, 2};
    DosTime time{9, 5, 9, 0};

    // The shell and its server; a shell that is absent answers its
    // functions with AL 0 and fills nothing.
    bool loaded = true;
    uint8_t connection_id = 1;
    uint8_t access_result = 0;
    uint32_t object_id = 1;
    uint8_t access_level = 0x11;
    uint8_t info_result = 0;
    std::string name_bytes = std::string("FS1") + '\0';  // bytes 2 on of the information reply
    uint8_t version = 3, subversion = 12;
    uint8_t count_bytes[4] = {0x00, 0xFA, 0x00, 0x0C};  // 250 and 12, high byte first
    uint8_t console_result = 0;
    int set_result = -1;  // -1: 0 with console rights, else C6h
    uint8_t clock[7] = {95, 3, 14, 9, 5, 7, 2};  // E7h reply; an accepted set changes it
    uint8_t clock_al = 0;  // AL that E7h leaves

    std::string keys;  // answered by function 08h in turn, then 1Ah
    bool keys_from_file = false;  // standard input redirected: input status tells when it has run out

    // What the run did.
    std::vector<ShellCall> log;
    std::vector<std::vector<uint8_t>> sets;  // packets of E3h CAh
    std::string out;                         // standard output, as written

    void set_info_counts(uint16_t max, uint16_t in_use);
    void answer(const DosRequest& in, DosReply& out);
    std::vector<std::string> names() const;  // of log, in order
    std::vector<std::string> shell_names() const;  // E3, E7 and F0 only
};

// Forgets the fake platform's state, every record of the program (as at the
// start of a run) and what shell has logged; shell answers from now on.
void start(FakeShell& shell);

// Text with each "\n" as the fake's line end (CR LF).
std::string dos_lines(const std::string& text);

}  // namespace clockpush_test
