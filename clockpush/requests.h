// The requests that clockpush sends through INT 21h, to DOS and to the
// NetWare shell. Each request about the clocks and the shell stores its
// answer in the records (records.h).
#pragma once

#include <stdint.h>

// Shell: E3h 46h. 1 when the shell answered AL 0 with a non-zero object ID,
// and then read_flag and write_flag are 0 or 1; else 0, flags untouched.
uint16_t get_access_level(uint16_t& read_flag, uint16_t& write_flag);
// Shell: F0h 01h. The preferred server's connection ID, or 0.
uint16_t get_preferred_connection();
// Shell: E3h 11h. 1 with the connection's row filled; 0, row untouched.
uint16_t get_server_info(uint16_t connection);
// Shell: E7h. Fills server_clock and the connection's date and time.
void get_server_clock(uint16_t connection);
// Shell: E3h C8h. 0 when the user holds console-operator rights.
uint16_t check_console_privilege();
// Shell: E3h CAh with local_clock's date and time, the year in two digits.
// 0 when the server took them; else the shell's refusal.
uint16_t send_clock_set();

// DOS 2Ah, 2Ch and 30h into local_clock and pc_line.
void read_local_date();
void read_local_time();
void read_dos_version();

// DOS 40h: length bytes to standard output. A write that falls short (a
// full disk) or fails loses the output (output_loss): nothing more is
// written, and the run goes on the same.
void write_output(const char* bytes, uint16_t length);
// DOS 40h: text to standard error.
void write_error_text(const char* text);
// DOS 08h: one key without echo. Standard input redirected from a file that
// has run out (44h) gives 1Ah without a read.
uint8_t read_key();
// DOS 4Ch: the process ends with code.
void end_process(uint16_t code);

uint16_t swap_word_bytes(uint16_t value);
