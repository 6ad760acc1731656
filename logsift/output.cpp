#include "output.h"

#include "byte_runs.h"
#include "compiler.h"
#include "dos_services.h"
#include "errors.h"
#include "dos_request.h"
#include "sizes.h"

namespace {

enum : uint8_t {
    bell = 0x07,
    tab = 0x09,
    home = 0x0B,
    form_feed = 0x0C,
    cursor_right = 0x1C,
    cursor_left = 0x1D,
    cursor_up = 0x1E,
    cursor_down = 0x1F,
};

constexpr uint16_t tab_width = 8;
constexpr uint16_t long_item = 256;  // an item this long starts a new line unless at column 1

Route route;
uint16_t width;  // the screen's columns; the item-fit rule uses it on both routes

uint16_t column;  // standard-output route, from 1

// Screen route: the cursor, from 0. col may stand one past the last column:
// the next character shown then starts the next row.
uint16_t rows, area_bottom;  // the scrolling area is rows 0 to area_bottom
uint16_t row, col;

// The scrolling area's last row: every row but the bottom one on the DOS
// console, the whole window on a terminal.
uint16_t area_foot(uint16_t rows) {
    if (!screen_keeps_bottom_row) return static_cast<uint16_t>(rows - 1);
    return rows >= 2 ? static_cast<uint16_t>(rows - 2) : 0;
}

uint16_t next_tab_stop(uint16_t from) { return static_cast<uint16_t>((from / tab_width + 1) * tab_width); }

// --- standard-output route

// Bytes for standard output wait here until output_block_size of them make
// one request; on DOS that is every byte.
uint8_t pending[output_block_size];
uint16_t pending_count;
bool committed;  // the run's one commit has been asked
bool line_at_a_time;  // held output on a device other than NUL (a terminal): each line goes out at its end

void write_pending() {
    if (pending_count == 0) return;
    uint16_t count = pending_count;
    pending_count = 0;  // a critical error below ends the run, which writes again
    DosReply out = dos_request(dos_write, 0, standard_output, count, pending, count);
    if (out.carry) raise_critical_error(place_output);
    else if (out.ax < count) raise_error(error_disk_full, place_output);  // the disk took what room it had
}

// Bytes that go out as they are, each a column on: a request per byte
// where the platform writes so, else gathered with the others.
void write_bytes(const uint8_t* bytes, uint16_t count) {
    while (output_block_size == 1 && count) {
        DosReply out;
        uint16_t went = dos_write_each(standard_output, bytes, count, out);
        if (went == count) return;
        if (!out.carry) raise_error(error_disk_full, place_output);  // the disk took what room it had
        // A failure that is no critical error loses its byte only, as the
        // request of every byte goes on its own.
        raise_critical_error(place_output);
        bytes += went + 1;
        count = static_cast<uint16_t>(count - went - 1);
    }
    while (count) {
        uint16_t room = static_cast<uint16_t>(output_block_size - pending_count);
        uint16_t taken = count < room ? count : room;
        // A line end or a control byte comes one at a time: no call for it.
        if (taken == 1) pending[pending_count] = *bytes;
        else copy_bytes(pending + pending_count, bytes, taken);
        pending_count = static_cast<uint16_t>(pending_count + taken);
        bytes += taken;
        count = static_cast<uint16_t>(count - taken);
        if (pending_count == output_block_size) write_pending();
    }
}

void write_raw(uint8_t byte) { write_bytes(&byte, 1); }

void write_to_standard_output(uint8_t byte) {
    if (byte == 0) return;
    if (byte == carriage_return || byte == line_feed) {
        for (uint16_t i = 0; i < line_end_length; ++i) write_raw(static_cast<uint8_t>(line_end[i]));
        column = 1;
        if (buffered_output && line_at_a_time) write_pending();
        return;
    }
    write_raw(byte);
    if (byte == home || byte == form_feed) column = 1;
    else if (byte == tab) column = static_cast<uint16_t>(next_tab_stop(column - 1) + 1);
    else ++column;
}

// Runs of bytes from 20h up go out at once; the control bytes between
// them, one at a time, by the byte rules.
void print_to_standard_output(const uint8_t* bytes, uint16_t count) {
    while (count) {
        uint16_t run = text_run_length(bytes, count);
        write_bytes(bytes, run);
        column = static_cast<uint16_t>(column + run);
        bytes += run;
        count = static_cast<uint16_t>(count - run);
        if (!count) break;
        write_to_standard_output(*bytes++);
        --count;
    }
}

// --- screen route

void place_cursor() { screen_move(row, col < width ? col : static_cast<uint16_t>(width - 1)); }

// A window that can change size is asked at each new row: the area then
// fits the new size, and the output goes on at its foot.
void follow_window() {
    uint16_t now_rows, now_width;
    screen_size(now_rows, now_width);
    if (now_rows == rows && now_width == width) return;
    rows = now_rows;
    width = now_width;
    area_bottom = area_foot(rows);
    row = area_bottom;
}

void new_row() {
    col = 0;
    if (screen_follows_window) follow_window();
    if (row < area_bottom) ++row;
    else screen_scroll(0, area_bottom, 1);
}

void show(uint8_t byte) {
    if (col >= width) new_row();
    screen_move(row, col);
    screen_put(byte);
    ++col;
}

void write_to_screen(uint8_t byte) {
    switch (byte) {
    case bell: dos_request(dos_character_output, 0, 0, 0, bell); return;
    case tab: {
        uint16_t stop = next_tab_stop(col);
        col = stop < width ? stop : width;
        break;
    }
    case line_feed:
    case carriage_return: new_row(); break;
    case home: row = col = 0; break;
    case form_feed:
        screen_scroll(0, area_bottom, 0);
        row = col = 0;
        break;
    case cursor_right:
        if (col + 1 < width) ++col;
        break;
    case cursor_left:
        if (col >= width) col = static_cast<uint16_t>(width - 1);
        if (col > 0) --col;
        break;
    case cursor_up:
        if (row > 0) --row;
        break;
    case cursor_down:
        if (row < area_bottom) ++row;
        break;
    default: show(byte); break;
    }
    place_cursor();
}

void write_byte(uint8_t byte) {
    if (route == route_screen) write_to_screen(byte);
    else write_to_standard_output(byte);
}

void write_line_end() { write_byte(carriage_return); }

void fit_item(uint16_t length) {
    uint16_t at = output_column();
    if (at == 1) return;  // wraps on the screen, stays on one line on standard output
    int32_t room = static_cast<int32_t>(width) - at + 1;
    if (length >= long_item || length > room) write_line_end();
}

}  // namespace

void choose_route() {
    pending_count = 0;
    committed = false;
    DosReply info = dos_request(dos_ioctl, ioctl_get_device_info, standard_output, 0, 0);
    bool console = !info.carry && (info.dx & device_is_character) &&
                   (info.dx & (device_console_input | device_console_output));
    route = console ? route_screen : route_standard_output;
    if (buffered_output) line_at_a_time = !info.carry && (info.dx & device_is_character) && !(info.dx & device_null);

    screen_size(rows, width);
    column = 1;
    if (route != route_screen) return;

    area_bottom = area_foot(rows);
    screen_cursor(row, col);
    if (col >= width) col = static_cast<uint16_t>(width - 1);
    if (row > area_bottom) {  // the console's bottom row is never written: make room above it
        screen_scroll(0, area_bottom, 1);
        row = area_bottom;
    }
    place_cursor();
}

Route output_route() { return route; }

uint16_t output_column() { return route == route_screen ? static_cast<uint16_t>(col + 1) : column; }

void print_text(Text text, bool with_line_end) {
    if (text.length) {
        fit_item(text.length);
        if (route == route_screen)
            for (uint16_t i = 0; i < text.length; ++i) write_to_screen(text.bytes[i]);
        else
            print_to_standard_output(text.bytes, text.length);
    }
    if (with_line_end) write_line_end();
}

void print_number(Single value) {
    char form[list_form_size];
    uint16_t length = list_form(value, form);
    fit_item(length);
    for (uint16_t i = 0; i < length; ++i) write_byte(static_cast<uint8_t>(form[i]));
    write_line_end();
}

void flush_output() { write_pending(); }

void commit_output() {
    if (committed) return;  // a failed commit ends the run, which commits no second time
    committed = true;
    DosReply out = dos_request(dos_commit_file, 0, standard_output, 0, 0);
    // Once standard output has failed, the run has told it: one line is enough.
    if (!out.carry || (error_code() != error_none && error_place() == place_output)) return;
    raise_critical_error(place_output);
    if (out.ax == dos_disk_full) raise_error(error_disk_full, place_output);
}
