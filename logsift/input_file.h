// The input file's DOS requests: the open, reads of a block and the close,
// with the error numbers of their failures.
#pragma once
#include <stdint.h>

#include "text.h"

// No file is open (at the start of a run, before any request).
void forget_files();

// Opens the named file, read only, under channel; raises 55 when a file is
// open already, else 53, 70, 75 or 76 by DOS's answer, or a critical
// error's number. A character device is switched to raw mode.
void open_file(Text name, uint8_t channel);

// Raises 52 unless a file is open under channel.
void check_channel(uint8_t channel);

// The open file is a character device: read a byte per request, and a
// Ctrl-Z is data.
bool file_is_device();

// How many bytes each read of the open file asks for: input_block_size for
// a disk file, 1 for a device.
uint16_t file_block_size();

// One read request of file_block_size bytes into bytes; the count read, 0
// at the physical end. Raises 57, 70 or 75, or a critical error's number,
// when the read fails.
uint16_t read_block(uint8_t* bytes);

// Closes every open file (function 3Eh); failures go unnoticed.
void close_files();

// The name the last open was given, for the line that tells an error.
Text input_file_name();
