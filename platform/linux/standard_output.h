// Standard output of the Linux personality: gathered in the process and
// written out in large writes, and what became of it once a write failed.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Standard output is buffered in the process and written out when 64 KiB
// wait, at each line end on a terminal (shown only what may act on it,
// glyphs.h), before a key read and a line on standard error, at a commit
// (function 68h) of handle 1 and at the exit. Once a write of it fails, the
// rest of the output is dropped. A write or commit request that meets the
// loss answers it (files.cpp): a full device (ENOSPC) as DOS answers a full
// disk, a write taking fewer bytes than it was given (every later one none)
// and a commit failing with disk full; a reader gone (EPIPE) ends the
// process as SIGPIPE ends a writer on Linux (met outside any request, the
// later writes are taken and go nowhere), unless the parent ignored
// SIGPIPE; any other failure, and a reader gone then, as a write fault
// under the run's critical-error handler.
// write_standard_output returns how many of the bytes it was given are
// written or wait to be; flush_standard_output how many waiting bytes went
// out.
size_t write_standard_output(const uint8_t* bytes, size_t count);
size_t flush_standard_output();

// The screen's own bytes for the terminal (sequences and glyphs), queued
// as they are behind what waits.
void queue_for_screen(const char* bytes, size_t count);

// At the start of the process: SIGPIPE ignored, so that a reader gone shows
// as EPIPE, once its state as the parent left it is noted.
void start_standard_output();

// The errno of the write that lost standard output; 0 while none has.
int standard_output_lost();

// A reader gone, where SIGPIPE would have ended the writer: the parent left
// it at its default. Where the parent ignored it, the pipe is a device that
// failed, as any other.
bool standard_output_reader_gone();
