// What clockpush learns in one run: the server rows, the PC's row, the two
// clocks as plain numbers, the access flags and the run settings. Single
// instances that live from start to exit; nothing is allocated.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr uint16_t server_name_size = 24;  // 23 characters and the terminator
constexpr uint16_t day_name_size = 10;     // 9 characters and the terminator
constexpr uint16_t status_text_size = 80;

// One row of the report.
struct ServerStatus {
    char name[server_name_size];
    uint8_t version;
    uint8_t subversion;
    uint8_t year;  // two digits
    char month_name[day_name_size];
    uint8_t day;
    char weekday_name[day_name_size];
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    char status_text[status_text_size];
    uint16_t max_connections;  // machine byte order
    uint16_t connections_in_use;
};

// The PC's row: the leading fields of a server row, name through second.
struct PcLine {
    char name[server_name_size];
    uint8_t version;     // DOS major version
    uint8_t subversion;  // DOS minor version
    uint8_t year;        // full year mod 100
    char month_name[day_name_size];
    uint8_t day;
    char weekday_name[day_name_size];
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

// The PC's clock as DOS gave it last (functions 2Ah and 2Ch).
struct LocalClock {
    uint16_t year;  // full year, such as 1995
    uint8_t month;
    uint8_t day;
    uint8_t weekday;  // 0 = Sunday
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hundredths;
};

// The server's clock as the shell gave it last (function E7h), in the order
// of its reply.
struct ServerClock {
    uint8_t year;  // two digits
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t weekday;  // 0 = Sunday
};

// Connection IDs 1 to 8, and 0 when the shell names no preferred server.
constexpr uint16_t server_rows = 9;

extern ServerStatus server_table[server_rows];
extern PcLine pc_line;
extern LocalClock local_clock;
extern ServerClock server_clock;
extern uint16_t current_connection;

extern uint16_t read_access_flag;
extern uint16_t write_access_flag;

extern uint16_t invisible_mode;
extern uint16_t backjump_check;
extern uint16_t exit_status;

// What became of standard output: a write fell short (a full disk) or
// failed, and nothing after it was written.
enum OutputLoss : uint8_t { output_whole, output_disk_full, output_write_fault };
extern OutputLoss output_loss;

extern const char weekday_names[7][day_name_size];   // Sunday first
extern const char month_names[12][day_name_size];    // January first

// The row that holds the answers for a connection value; a value past the
// table's end falls back to row 0 rather than reach beyond it.
ServerStatus& server_row(uint16_t connection);

// The name for a month (1 = January) or a weekday (0 = Sunday); an empty
// text for a number that no entry has.
const char* month_name_of(uint8_t month);
const char* weekday_name_of(uint8_t weekday);

// How many characters text holds before its terminating zero. Inline: the
// loop is no bigger than a call to it.
inline uint16_t text_length(const char* text) {
    uint16_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Copies text into a field of size bytes, cut to size - 1 characters and
// always terminated.
void copy_text(char* field, const char* text, uint16_t size);

// Every record, flag and setting back as a run starts with them: zero.
void clear_records();
