#include "output.h"

#include "dos.h"
#include "input.h"

namespace {

enum : uint8_t {
    dos_character_output = 0x02,  // DL to the console: the bell
    dos_write = 0x40,             // CX bytes from DS:DX to handle BX
    dos_ioctl = 0x44,             // AL 00h: device information of handle BX in DX
};
enum : uint16_t {
    standard_output = 1,
    standard_error = 2,
    device_bit = 0x0080,    // device information: a character device
    console_bits = 0x0003,  // ... that is console input or output
};

enum : uint8_t {
    bell = 0x07,
    tab = 0x09,
    line_feed = 0x0A,
    home = 0x0B,
    form_feed = 0x0C,
    carriage_return = 0x0D,
    cursor_right = 0x1C,
    cursor_left = 0x1D,
    cursor_up = 0x1E,
    cursor_down = 0x1F,
};

constexpr uint16_t tab_width = 8;
constexpr uint16_t long_item = 256;  // an item this long starts a new line unless at column 1

Route route;
uint16_t width;  // the screen's columns; the item-fit rule uses it on both routes

// Standard-output route: the column counter.
uint16_t column;

// Screen route: the cursor, from 0. col may stand one past the last column:
// the next character shown then starts the next row.
uint16_t rows, area_bottom;  // the scrolling area is rows 0 to area_bottom
uint16_t row, col;

uint16_t next_tab_stop(uint16_t from) { return static_cast<uint16_t>((from / tab_width + 1) * tab_width); }

// --- standard-output route

// Bytes for standard output wait here until output_block_size of them make
// one request; on DOS that is every byte.
uint8_t pending[output_block_size];
uint16_t pending_count;

void write_pending() {
    if (pending_count == 0) return;
    uint16_t count = pending_count;
    pending_count = 0;  // a critical error below ends the run, which writes again
    DosRequest in{};
    DosReply out;
    in.ah = dos_write;
    in.bx = standard_output;
    in.cx = count;
    in.ds = data_segment();
    in.dx = buffer_offset(pending, count);
    dos_int21(in, out);
    // The count is not looked at: output lost to a full disk is no error.
    if (out.carry) raise_critical_error(place_output);
}

void write_raw(uint8_t byte) {
    pending[pending_count++] = byte;
    if (pending_count == output_block_size) write_pending();
}

void write_to_standard_output(uint8_t byte) {
    if (byte == 0) return;
    if (byte == carriage_return || byte == line_feed) {
        for (uint16_t i = 0; i < line_end_length; ++i) write_raw(static_cast<uint8_t>(line_end[i]));
        column = 1;
        return;
    }
    write_raw(byte);
    if (byte == home || byte == form_feed) column = 1;
    else if (byte == tab) column = static_cast<uint16_t>(next_tab_stop(column - 1) + 1);
    else ++column;
}

// --- screen route

void place_cursor() { screen_move(row, col < width ? col : static_cast<uint16_t>(width - 1)); }

void new_row() {
    col = 0;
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
    case bell: {
        DosRequest in{};
        DosReply out;
        in.ah = dos_character_output;
        in.dx = bell;
        dos_int21(in, out);
        return;
    }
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

// --- the error line

struct Line {
    char bytes[160];
    uint16_t length;
    void put(char c) {
        if (length < sizeof bytes) bytes[length++] = c;
    }
    void put_text(const char* s) {
        while (*s) put(*s++);
    }
    void put_text(Text t) {
        for (uint16_t i = 0; i < t.length; ++i) put(static_cast<char>(t.bytes[i]));
    }
    void put_number(uint16_t n) {
        char digits[5];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n);
        while (count) put(digits[--count]);
    }
};

}  // namespace

void choose_route() {
    pending_count = 0;
    DosRequest in{};
    DosReply out;
    in.ah = dos_ioctl;
    in.al = 0x00;
    in.bx = standard_output;
    dos_int21(in, out);
    bool console = !out.carry && (out.dx & device_bit) && (out.dx & console_bits);
    route = console ? route_screen : route_standard_output;

    screen_size(rows, width);
    column = 1;
    if (route != route_screen) return;

    area_bottom = rows >= 2 ? static_cast<uint16_t>(rows - 2) : 0;
    screen_cursor(row, col);
    if (col >= width) col = static_cast<uint16_t>(width - 1);
    if (row > area_bottom) {  // never write the bottom row: make room above it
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
        for (uint16_t i = 0; i < text.length; ++i) write_byte(text.bytes[i]);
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

void report_error(uint16_t number, ErrorPlace place) {
    flush_output();  // what was printed comes before the error line
    static Line line;
    line.length = 0;
    Text name = place == place_output ? literal("standard output") : input_file_name();
    line.put_text("logsift: ");
    if (name.length) {
        line.put_text(name);
        line.put_text(": ");
    }
    line.put_text(error_words(number));
    line.put_text(" (error ");
    line.put_number(number);
    line.put(')');
    for (uint16_t i = 0; i < line_end_length; ++i) line.put(line_end[i]);

    DosRequest in{};
    DosReply out;
    in.ah = dos_write;
    in.bx = standard_error;
    in.cx = line.length;
    in.ds = data_segment();
    in.dx = buffer_offset(line.bytes, line.length);
    dos_int21(in, out);  // nothing is left to tell a failure to
    take_critical_error();
}
