// What a text screen must show after a program wrote bytes to it as the
// console route does: the rows above the bottom one scroll, the bottom row
// is never written, controls act and every other byte is shown. Tests lay
// a program's redirected output out on this model and compare it with the
// screen read back from DOS or from a terminal.
#pragma once
#include <string>
#include <vector>

namespace support {

struct ScreenModel {
    int rows, cols;
    std::vector<std::string> cells;  // rows of cols bytes
    int row, col;                    // cursor; col == cols while a wrap is pending

    // An empty screen (blanks) with the cursor at row, col, and the given
    // bottom row.
    ScreenModel(int rows, int cols, int row, int col, const std::string& bottom = "");

    // Writes bytes as the console route does. Line ends in bytes are LF (the
    // Linux build's redirected output) or CR LF (DOS's): either moves to the
    // start of the next row once.
    void write(const std::string& bytes);
};

// What a terminal shows of plain text written from its top-left corner, as
// the standard-output route writes it: LF line ends, the whole screen
// scrolling, a character in the last column wrapping only with the next.
// bottom is on the last row before the text starts.
std::vector<std::string> plain_terminal(int rows, int cols, const std::string& bottom, const std::string& text);

}  // namespace support
