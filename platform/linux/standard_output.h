// Standard output of the Linux personality: gathered in the process and
// written out in large writes, and what became of it once a write failed.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Written out at 64 KiB, at a terminal's line end, before a key read or a
// line on standard error, at a commit of handle 1 and at the exit. After a
// failed write the rest is dropped: no output with a hole in it. files.cpp
// answers the loss to the program as DOS would (docs/faults.md).
size_t write_standard_output(const uint8_t* bytes, size_t count);  // the bytes taken
size_t flush_standard_output();                                     // the waiting bytes that went out

// The screen's own bytes for the terminal (sequences and glyphs), queued
// as they are behind what waits.
void queue_for_screen(const char* bytes, size_t count);

// Before a line goes to standard error: standard output written out, so
// that on a shared terminal the line comes below it, where the cursor
// stands.
void before_standard_error();

// At the start of the process: SIGPIPE ignored, so that a reader gone shows
// as EPIPE, once its state as the parent left it is noted.
void start_standard_output();

// The errno of the write that lost standard output; 0 while none has.
int standard_output_lost();

// A reader gone, where SIGPIPE would have ended the writer: the parent left
// it at its default. Where the parent ignored it, the pipe is a device that
// failed, as any other.
bool standard_output_reader_gone();

// A request (a write that fell short or failed, a commit) has told the
// program of the loss, which the program then tells.
void note_loss_answered();
bool standard_output_loss_answered();
