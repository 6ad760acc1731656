// NETSIM.COM: the simulated workstation resident on DOS.
//   NETSIM FILE   load the workstation file and stay resident; when NETSIM
//                 is resident already, replace its state instead
//   NETSIM /D     print the resident state as a workstation file
//   NETSIM /U     unhook and free the resident NETSIM
//
// Each concern is a file of its own, included here once: NETSIM.COM is one
// unit, so that the compiler inlines what is called once and keeps the
// calls short, and the segment keeps the few bytes it has to spare.
#include "command_tail.h"
#include "exit_codes.h"
#include "netsim_output.h"
#include "show_state.h"
#include "stay_resident.h"
#include "unload.h"

namespace {

int usage() {
    write_text("usage: NETSIM FILE   load the workstation file (or replace the resident state)\r\n"
               "       NETSIM /D     show the resident state\r\n"
               "       NETSIM /U     unload\r\n");
    return exit_failed;
}

bool is_option(const char* word, uint16_t length, char letter) {
    return length == 2 && word[0] == '/' && (word[1] | 0x20) == letter;
}

}  // namespace

int program_main(const char* tail, uint16_t length) {
    char word[128];
    uint16_t word_length;
    int code;
    if (split_command_tail(tail, length, word, sizeof word - 1, word_length) != 1 || word_length == 0) code = usage();
    else if (is_option(word, word_length, 'd')) code = show();
    else if (is_option(word, word_length, 'u')) code = unload();
    else if (word[0] == '/' || word[0] == '-') code = usage();  // no other option: never a file's name
    else {
        word[word_length] = 0;  // a file's name, as DOS takes one
        code = load(word);
    }
    tell_lost_output();
    return code;
}
