// The usage lines that clockpush prints for a command line it does not
// understand (run.cpp), and that the Linux build prints for --help.
#pragma once

extern const char usage_lines[];
