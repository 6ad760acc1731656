// The simulated workstation as the Linux build sees it: the file named by
// the environment variable NETSIM describes the PC's DOS and, when one is
// loaded, the NetWare shell and the file server behind it.
#pragma once

#include "dos_services.h"

// Reads the file named by NETSIM, if set. A bad or missing file is reported
// on standard error (file, line, what is wrong) and ends the process with
// workstation_error_exit (netsim.h).
void workstation_start();

// At the exit, after standard output: when NETSIM is unset and the program
// asked for the shell, which then could not answer, one line on standard
// error says how to have one simulated.
void workstation_finish();

// Answers DOS date, time and version (2Ah, 2Ch, 30h) and the shell's
// services (E3h, E7h, F0h) as the workstation does; false for any other
// function.
bool workstation_int21(const DosRequest& in, DosReply& out);
