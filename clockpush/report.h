// clockpush's report: the column headers, the PC's line and a server's line
// with its status text under it.
#pragma once

#include <stdint.h>

// The status texts of a server's row.
extern const char status_successful[];
extern const char status_warning[];
extern const char status_refused[];

// Puts one of them into the row of the current connection.
void set_status(const char* status);

// Each prints nothing while invisible_mode is set, but the two lines still
// read their clocks.
void print_headers();
void print_pc_line();
void print_server_line(uint16_t connection);

// The three of them, for the row of connection.
void print_report(uint16_t connection);
