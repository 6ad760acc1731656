/*
 * Holds the run's shared state as plain globals, along with the name tables and the bounds-checked
 * ways into them. Out-of-range numbers get row 0 or an empty text, so callers need no checks of
 * their own.
 */
#include "records.h"

ServerStatus server_table[server_rows];
PcLine pc_line;
LocalClock local_clock;
ServerClock server_clock;
uint16_t current_connection;

uint16_t read_access_flag;
uint16_t write_access_flag;

uint16_t invisible_mode;
uint16_t backjump_check;
uint16_t exit_status;

OutputLoss output_loss;

// Every name is padded to nine characters, so each name column of the
// report is as wide as the longest name.
const char weekday_names[7][day_name_size] = {
    "Sunday   ", "Monday   ", "Tuesday  ", "Wednesday", "Thursday ", "Friday   ", "Saturday ",
};

const char month_names[12][day_name_size] = {
    "January  ", "February ", "March    ", "April    ", "May      ", "June     ",
    "July     ", "August   ", "September", "October  ", "November ", "December ",
};

ServerStatus& server_row(uint16_t connection) {
    return server_table[connection < server_rows ? connection : 0];
}

const char* month_name_of(uint8_t month) {
    return month >= 1 && month <= 12 ? month_names[month - 1] : "";
}

const char* weekday_name_of(uint8_t weekday) {
    // The number is unsigned, so one upper bound is enough.
    return weekday <= 6 ? weekday_names[weekday] : "";
}

void clear_records() {
    // Assigning an empty value zeroes every field, texts included, so no row keeps an earlier name
    // or status.
    for (ServerStatus& row : server_table) row = ServerStatus{};
    pc_line = PcLine{};
    local_clock = LocalClock{};
    server_clock = ServerClock{};
    current_connection = 0;
    read_access_flag = write_access_flag = 0;
    invisible_mode = backjump_check = exit_status = 0;
    output_loss = output_whole;
}

void copy_text(char* field, const char* text, uint16_t size) {
    uint16_t n = 0;
    // Stops one short of size to leave room for the terminator: a field of 10 takes at most 9
    // characters. size must be at least 1, because the terminator is written in any case.
    for (; n + 1 < size && text[n]; ++n) field[n] = text[n];
    field[n] = 0;
}
