// What a screen must show after a program wrote bytes to it as the console
// route does: controls act and every other byte is shown. Tests lay a
// program's redirected output out on these models and compare them with
// the screen read back from DOS or from a terminal.
#pragma once
#include <string>
#include <vector>

namespace support {

// The DOS text screen: the rows above the bottom one scroll, the bottom row
// is never written.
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

// What a terminal must show after the Linux build wrote the same bytes to
// it as its screen: the whole window scrolls at a line end on its bottom
// row; home (0Bh) and clear (0Ch) act on the window; the cursor moves are
// the terminal's own, except that until a home or a clear the run counts
// the row it started on as the bottom one (it cannot know better), so a
// move down stops where that count reaches the bottom.
struct TerminalModel {
    int rows, cols;
    std::vector<std::string> cells;  // rows of cols bytes
    int row, col;                    // the terminal's cursor; col == cols while a wrap is pending
    int counted_row;                 // the run's count of the cursor's row

    TerminalModel(int rows, int cols, int row, int col, const std::string& bottom = "");
    void write(const std::string& bytes);
};

// What a terminal shows of plain text written from its top-left corner, as
// the standard-output route writes it: LF line ends, the whole screen
// scrolling, a character in the last column wrapping only with the next.
// bottom is on the last row before the text starts.
std::vector<std::string> plain_terminal(int rows, int cols, const std::string& bottom, const std::string& text);

}  // namespace support
