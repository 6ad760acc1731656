// The requests that clockpush sends through INT 21h, to DOS and to the
// NetWare shell, and the two clock tests built on them. Each operation
// stores its answer in the records (records.h).
#pragma once

#include <stdint.h>

#include "dos.h"

using ShellRequest = DosRequest;
using ShellReply = DosReply;

extern ShellRequest shell_request;  // the one register image of the run
extern ShellReply last_reply;       // registers after the latest request

// Issues INT 21h with request and keeps the registers in last_reply; it
// judges nothing.
void call_int21(const ShellRequest& request);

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
// Shell: E3h CAh, sent only when the clocks differ. 0 when the server took
// the PC's date and time or they already agreed; else the shell's refusal.
uint16_t set_server_clock();

// DOS 2Ah, 2Ch and 30h into local_clock and pc_line.
void read_local_date();
void read_local_time();
void read_dos_version();

uint16_t swap_word_bytes(uint16_t value);

// Both read the PC's date, its time and the server's clock afresh, in that
// order, then compare. Non-zero for yes.
uint16_t clock_would_go_back();  // setting the server now moves it backwards
uint16_t clocks_differ();        // the clocks disagree to the second
