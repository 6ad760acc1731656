// Standard output lost, as every program tells it after "NAME: standard
// output: ": logsift's two error rows for the losses (not DOS's codes, 27h
// and 1Dh), written here once, so that clockpush, logsift, NETSIM and the
// Linux layer tell a loss alike. logsift's error table takes its two rows
// from here (errors.h); the words told are built from them.
#pragma once

// logsift's error rows (name, number, words) for the two losses, for an
// error table's macro E.
#define LOST_OUTPUT_WRITE_FAULT(E) E(write_fault, 25, "write fault")  // a write failed
#define LOST_OUTPUT_DISK_FULL(E) E(disk_full, 61, "disk full")        // a write took fewer bytes than it was given

// How logsift's error line ends: "words (error N)".
#define ERROR_NUMBER_OPENING " (error "
#define ERROR_NUMBER_CLOSING ")"

// The two rows' words as that line ends. String literals, so that a line
// end can follow.
#define LOST_OUTPUT_TOLD(name, number, words) words ERROR_NUMBER_OPENING #number ERROR_NUMBER_CLOSING
#define DISK_FULL_TOLD LOST_OUTPUT_DISK_FULL(LOST_OUTPUT_TOLD)
#define WRITE_FAULT_TOLD LOST_OUTPUT_WRITE_FAULT(LOST_OUTPUT_TOLD)
