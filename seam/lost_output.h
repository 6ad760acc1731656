// Standard output lost, as every program tells it after "NAME: standard
// output: ": logsift's own error words and numbers for the two losses (not
// DOS's codes, 27h and 1Dh), so that clockpush, logsift, NETSIM and the
// Linux layer tell a loss alike. logsift's error table is held to them
// (errors.cpp). String literals, so that a line end can follow.
#pragma once

#define DISK_FULL_TOLD "disk full (error 61)"      // a write took fewer bytes than it was given
#define WRITE_FAULT_TOLD "write fault (error 25)"  // a write failed
