/*
 * Lays a byte stream out on a grid of character cells, under three sets of rules for scrolling and
 * control bytes. Both write methods pass each byte through the same order: row_control, then
 * at_line_end, then their own switch for what moves between rows or is shown. The cursor persists
 * between calls, so output may be written in pieces, but a CR LF pair must not be split between
 * two calls. plain_terminal is separate and knows only LF.
 */
#include "screen_model.h"

#include <algorithm>

namespace support {

namespace {

enum : unsigned char {
    bell = 0x07, tab = 0x09, line_feed = 0x0A, home = 0x0B, form_feed = 0x0C,
    carriage_return = 0x0D, right = 0x1C, left = 0x1D, up = 0x1E, down = 0x1F,
};

// The controls that act within a row, the same on the DOS screen and on a
// terminal: true when b was one of them.
bool row_control(unsigned char b, int& col, int cols) {
    switch (b) {
    case bell: return true;
    // With 80 columns a tab at column 3 goes to 8, and one at 76 goes to 80, which leaves a wrap
    // pending.
    case tab: col = std::min((col / 8 + 1) * 8, cols); return true;
    case right: if (col + 1 < cols) ++col; return true;
    case left:
        // A pending wrap counts as the last column: with 80 columns, left takes 80 to 79 and then
        // to 78.
        if (col >= cols) col = cols - 1;
        if (col > 0) --col;
        return true;
    default: return false;
    }
}

// A line end at bytes[i], CR, LF or DOS's CR LF as one: i moves to its last byte.
bool at_line_end(const std::string& bytes, size_t& i) {
    if (bytes[i] == line_feed) return true;
    if (bytes[i] != carriage_return) return false;
    if (i + 1 < bytes.size() && bytes[i + 1] == line_feed) ++i;
    return true;
}

}  // namespace

// Needs at least 2 rows, as the bottom one lies outside the scrolling area. bottom is cut or
// padded to cols.
ScreenModel::ScreenModel(int rows_, int cols_, int row_, int col_, const std::string& bottom)
    : rows(rows_), cols(cols_), cells(rows_, std::string(cols_, ' ')), row(row_), col(col_) {
    std::string last = bottom;
    last.resize(cols, ' ');
    cells[rows - 1] = last;
    // A cursor on the bottom row moves up into the area, which scrolls first.
    if (row > rows - 2) {
        cells.erase(cells.begin());
        cells.insert(cells.begin() + (rows - 2), std::string(cols, ' '));
        row = rows - 2;
    }
}

void ScreenModel::write(const std::string& bytes) {
    int area_bottom = rows - 2;
    auto new_row = [&] {
        col = 0;
        if (row < area_bottom) {
            ++row;
        } else {
            // Erasing the top row slides the bottom row up one; inserting the blank row before it
            // puts it back. With 25 rows it goes from 24 to 23 and back to 24.
            cells.erase(cells.begin());
            cells.insert(cells.begin() + area_bottom, std::string(cols, ' '));
        }
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (row_control(b, col, cols)) continue;
        if (at_line_end(bytes, i)) {
            new_row();
            continue;
        }
        switch (b) {
        case home: row = col = 0; break;
        case form_feed:
            for (int r = 0; r <= area_bottom; ++r) cells[r] = std::string(cols, ' ');
            row = col = 0;
            break;
        case up: if (row > 0) --row; break;
        case down: if (row < area_bottom) ++row; break;
        default:
            // The wrap waits for the next shown byte, so a full row followed by a line end
            // advances one row, not two. Up and down leave col alone, so a pending wrap survives
            // them.
            if (col >= cols) new_row();
            cells[row][col++] = static_cast<char>(b);
        }
    }
}

// counted_row starts at the bottom whatever row is, and never falls below row as long as row
// starts inside the window. Home and form feed make the two equal.
TerminalModel::TerminalModel(int rows_, int cols_, int row_, int col_, const std::string& bottom)
    : rows(rows_), cols(cols_), cells(rows_, std::string(cols_, ' ')), row(row_), col(col_), counted_row(rows_ - 1) {
    std::string last = bottom;
    last.resize(cols, ' ');
    cells[rows - 1] = last;
}

void TerminalModel::write(const std::string& bytes) {
    auto new_row = [&] {
        col = 0;
        if (counted_row < rows - 1) ++counted_row;
        if (row < rows - 1) {
            ++row;
        } else {
            cells.erase(cells.begin());
            cells.push_back(std::string(cols, ' '));
        }
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (row_control(b, col, cols)) continue;
        if (at_line_end(bytes, i)) {
            new_row();
            continue;
        }
        switch (b) {
        case home: row = col = counted_row = 0; break;
        case form_feed:
            for (std::string& r : cells) r = std::string(cols, ' ');
            row = col = counted_row = 0;
            break;
        case up:
            // The count may still be above 0 when row is already 0; then only the count falls, and
            // the gap between the two shrinks.
            if (counted_row > 0) --counted_row, row = std::max(row - 1, 0);
            break;
        case down:
            // With 25 rows and a start on row 5, the count is 24 and a down does nothing. After
            // one up (row 4, count 23) one down works again.
            if (counted_row < rows - 1) ++counted_row, row = std::min(row + 1, rows - 1);
            break;
        default:
            if (col >= cols) new_row();
            cells[row][col++] = static_cast<char>(b);
        }
    }
}

std::vector<std::string> plain_terminal(int rows, int cols, const std::string& bottom, const std::string& text) {
    std::vector<std::string> screen(rows, std::string(cols, ' '));
    screen[rows - 1] = bottom;
    screen[rows - 1].resize(cols, ' ');
    int row = 0, col = 0;
    auto next_row = [&] {
        col = 0;
        if (row < rows - 1) {
            ++row;
        } else {
            screen.erase(screen.begin());
            screen.push_back(std::string(cols, ' '));
        }
    };
    for (char c : text) {
        if (c == '\n') {
            next_row();
            continue;
        }
        // With 4 columns, "abcd\nx" and "abcdx" both put x at the start of row 1. Control bytes
        // other than LF are stored as ordinary characters.
        if (col == cols) next_row();
        screen[row][col++] = c;
    }
    return screen;
}

}  // namespace support
