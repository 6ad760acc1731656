// What a Linux program answers to --help and --version, the two words every
// Linux program takes (platform/linux/main.cpp answers them before any
// other command line reaches the program). Each program's Linux build gives
// its own (add_program's LINUX_SOURCES); the DOS programs have neither. A
// test's probe that gives none takes the two words as any other.
#pragma once

#include "compiler.h"

struct LinuxHelp {
    const char* name;   // the program, as --version and the manual page name it
    const char* usage;  // the usage lines, each ending in "\n"
};

extern const LinuxHelp linux_help MAY_BE_MISSING;  // null where none is given
