// Printing on both routes: the bytes of standard output, the column and the
// item-fit rule, and the text screen with its scrolling area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_codes.h"
#include "harness.h"
#include "output.h"

namespace {

using namespace std::string_literals;

// One print: a text (with or without line end), or a number.
struct Item {
    std::string text;
    bool line_end = false;
    bool number = false;
    // Read only when number is set; text and line_end are then ignored by print_items.
    float value = 0;
};

Item text(const std::string& t, bool line_end = false) { return Item{t, line_end, false, 0}; }
// line_end is set for completeness: print_number takes only the value and writes the line end
// itself.
Item number(float v) { return Item{"", true, true, v}; }

// Prints the whole list in one run, so the column left by one item decides whether the next one
// fits.
void print_items(const std::vector<Item>& items) {
    // A static pointer lets the lambda reach the caller's list without a capture; the list
    // outlives the run, which is over before this function returns.
    static const std::vector<Item>* pending;
    pending = &items;
    harness::run([] {
        for (const Item& i : *pending) {
            // The Text points into the item's own string and copies nothing. Its length has 16
            // bits, so a test text must stay below 65536 bytes.
            if (i.number) print_number(harness::single_of(i.value));
            else print_text(Text{reinterpret_cast<const uint8_t*>(i.text.data()), static_cast<uint16_t>(i.text.size())}, i.line_end);
        }
    });
}

// Returns the bytes that reached handle 1 when standard output is not the console. The width is
// set after install, which resets the fake, and before the run that uses it.
std::string standard_output(const std::vector<Item>& items, uint8_t width = 80) {
    machine::install(machine::Setup{});
    fake::screen().cols = width;
    print_items(items);
    return machine::state().out;
}

TEST(StandardOutput, EveryByteIsOneRequestOnHandle1) {
    machine::install(machine::Setup{});
    print_items({text("ab\r", true)});
    int writes = 0;
    for (const fake::Call& c : fake::calls()) {
        // Write requests to any handle are counted and checked, so a byte sent to standard error
        // would fail the test too.
        if (c.in.ah != dos_write) continue;
        ++writes;
        EXPECT_EQ(c.in.bx, 1);
        EXPECT_EQ(c.in.cx, 1);
    }
    EXPECT_EQ(writes, 6);  // a, b, CR LF for the CR, CR LF for the line end
}

TEST(StandardOutput, ByteRules) {
    // CR and LF are each expanded on their own, so the pair "\r\n" gives two line ends rather than
    // one. These texts are printed without a line end, so only the translated bytes appear.
    struct Case {
        std::string printed, written;
    } cases[] = {
        {"a\rb", "a\r\nb"},
        {"a\nb", "a\r\nb"},
        {"\r\n", "\r\n\r\n"},
        {"a\0b"s, "ab"},
        {"\t\x0b\x0c\x1a\x07\xff", "\t\x0b\x0c\x1a\x07\xff"},
    };
    for (const Case& c : cases) EXPECT_EQ(standard_output({text(c.printed)}), c.written);
}

TEST(StandardOutput, ALineEndIsCrLf) {
    EXPECT_EQ(standard_output({text("", true), text("x", true)}), "\r\nx\r\n");
}

TEST(ItemFit, LineEndBeforeAnItemThatDoesNotFit) {
    const std::string x70(70, 'x'), x78(78, 'x'), x300(300, 'x');
    // An item goes to a new line when the columns already used plus its length exceed the width,
    // unless it is empty or the line is still at column 1. So 70 + 10 = 80 stays, 70 + 11 = 81
    // moves. A TAB after "ab" leaves 8 columns used, and 72 more fit. The number 5 prints as " 5
    // ", three columns: after 77 it fits, after 78 it does not.
    struct Case {
        const char* what;
        std::vector<Item> items;
        std::string written;
        uint8_t width;
    } cases[] = {
        {"fills the line exactly", {text(x70), text("0123456789")}, x70 + "0123456789", 80},
        {"one byte too many", {text(x70), text("0123456789A")}, x70 + "\r\n0123456789A", 80},
        {"a long item at column 1 stays whole", {text(x300), text("y")}, x300 + "\r\ny", 80},
        {"a long item after other text", {text("a"), text(x300)}, "a\r\n" + x300, 80},
        {"the empty text writes only its line end", {text(x300), text("", true)}, x300 + "\r\n", 80},
        {"a TAB moves to column 9", {text("ab\t"), text(std::string(72, 'y'))}, "ab\t" + std::string(72, 'y'), 80},
        {"a TAB, then one byte too many", {text("ab\t"), text(std::string(73, 'y'))},
         "ab\t\r\n" + std::string(73, 'y'), 80},
        {"TAB stops every 8 columns", {text("123456789\t"), text(std::string(64, 'y'))},
         "123456789\t" + std::string(64, 'y'), 80},
        {"a form feed starts column 1", {text("abc\x0c"), text(std::string(80, 'y'))},
         "abc\x0c" + std::string(80, 'y'), 80},
        {"0Bh starts column 1", {text("abc\x0b"), text(std::string(80, 'y'))}, "abc\x0b" + std::string(80, 'y'), 80},
        {"an LF inside a text starts column 1", {text("abc\ndef"), text(std::string(77, 'y'))},
         "abc\r\ndef" + std::string(77, 'y'), 80},
        {"NUL takes no column", {text("ab\0\0"s), text(std::string(78, 'y'))}, "ab" + std::string(78, 'y'), 80},
        {"a number with its trailing space", {text(x78), number(5)}, x78 + "\r\n 5 \r\n", 80},
        {"a number that fits", {text(std::string(77, 'x')), number(5)}, std::string(77, 'x') + " 5 \r\n", 80},
        {"the screen's width counts", {text(std::string(30, 'x')), text(std::string(11, 'y'))},
         std::string(30, 'x') + "\r\n" + std::string(11, 'y'), 40},
    };
    // The width is that of the fake screen even though the bytes go to standard output: at 40
    // columns, 30 + 11 already breaks the line.
    for (const auto& c : cases) EXPECT_EQ(standard_output(c.items, c.width), c.written) << c.what;
}

TEST(ItemFit, TheSummaryLine) {
    // The two spaces after the equals sign come from different items: one ends the text, the other
    // leads the number, which prints as " 12 ".
    EXPECT_EQ(standard_output({text("Network time changes= "), number(12)}), "Network time changes=  12 \r\n");
}

// --- the screen route

struct ScreenRun {
    // A copy, not a reference, so a test can hold several results while later runs reset the
    // fake's screen.
    fake::Screen screen;
    int bells;
};

// Row and column count from 0, unlike the column numbers in the case names. The cursor and the
// painting are set up between install and the run: install would wipe them, and the run has to
// start from them.
ScreenRun on_screen(const std::vector<Item>& items, uint8_t row, uint8_t col,
                    void (*paint)(fake::Screen&) = nullptr) {
    machine::Setup setup;
    setup.console_output = true;
    machine::install(setup);
    fake::Screen& s = fake::screen();
    s.row = row;
    s.col = col;
    if (paint) paint(s);
    print_items(items);
    // Checked here so that each screen test also proves that no byte took the other route.
    EXPECT_TRUE(machine::state().out.empty()) << "nothing goes through DOS on the screen route";
    return ScreenRun{fake::screen(), machine::state().bells};
}

// Trailing blanks are cut off. For a blank row find_last_not_of gives npos, and npos + 1 wraps to
// 0, so the result is the empty string. Spaces written at a row's end therefore cannot be told
// from cells never touched.
std::string row_text(const fake::Screen& s, int r) {
    std::string line = s.line(r);
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// Marks the row below the scrolling area, so that a write to it or a scroll that includes it
// becomes visible.
void paint_bottom_row(fake::Screen& s) {
    for (int c = 0; c < s.cols; ++c) s.cell[s.rows - 1][c] = 'B';
}

// Gives each row its own letter, a for row 0 to y for row 24 on 25 rows, so the letter found in a
// row afterwards tells how far it has moved.
void paint_everything(fake::Screen& s) {
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.cols; ++c) s.cell[r][c] = static_cast<uint8_t>('a' + r);
}

TEST(Screen, ChosenWhenStandardOutputIsTheConsole) {
    for (bool console : {false, true}) {
        machine::Setup setup;
        setup.console_output = console;
        machine::install(setup);
        static Route route;
        // The route is asked inside the run, after start_run.
        harness::run([] { route = output_route(); });
        EXPECT_EQ(route, console ? route_screen : route_standard_output);
    }
}

TEST(Screen, TextStartsAtTheCursor) {
    // The cursor starts in column 5, so five blanks lead the row. The line end takes it to row 4,
    // column 0, and the x moves it to column 1.
    ScreenRun r = on_screen({text("hello"), text(" there", true), text("x")}, 3, 5);
    EXPECT_EQ(row_text(r.screen, 3), "     hello there");
    EXPECT_EQ(row_text(r.screen, 4), "x");
    EXPECT_EQ(r.screen.row, 4);
    EXPECT_EQ(r.screen.col, 1);
}

TEST(Screen, CursorOnTheBottomRowMovesUpAfterOneScroll) {
    // The area is rows 0 to 23, and the cursor starts below it on row 24. One scroll brings the b
    // of row 1 to row 0 and the x of row 23 to row 22, leaving row 23 free for the text.
    ScreenRun r = on_screen({text("first")}, 24, 0, paint_everything);
    EXPECT_EQ(row_text(r.screen, 0), std::string(80, 'b')) << "the area scrolled once";
    EXPECT_EQ(row_text(r.screen, 22), std::string(80, 'x'));
    EXPECT_EQ(row_text(r.screen, 23), "first");
    EXPECT_EQ(row_text(r.screen, 24), std::string(80, 'y')) << "the bottom row is never written";
}

TEST(Screen, TheAreaScrollsAndTheBottomRowStaysUntouched) {
    std::vector<Item> items;
    // Thirty line ends from row 0 would lead to row 30; the area ends at row 23, so it scrolls 7
    // times. Row 0 then shows L7, row 22 shows L29, and the last line end leaves row 23 empty.
    for (int i = 0; i < 30; ++i) items.push_back(text("L" + std::to_string(i), true));
    ScreenRun r = on_screen(items, 0, 0, paint_bottom_row);
    for (int row = 0; row < 23; ++row) EXPECT_EQ(row_text(r.screen, row), "L" + std::to_string(row + 7));
    EXPECT_EQ(row_text(r.screen, 23), "");
    EXPECT_EQ(row_text(r.screen, 24), std::string(80, 'B'));
    EXPECT_EQ(r.screen.row, 23);
    EXPECT_EQ(r.screen.col, 0);
}

TEST(Screen, LongTextWrapsAtTheLastColumn) {
    ScreenRun wrapped = on_screen({text(std::string(85, 'w'), true), text("next")}, 0, 0);
    EXPECT_EQ(row_text(wrapped.screen, 0), std::string(80, 'w'));
    EXPECT_EQ(row_text(wrapped.screen, 1), "wwwww");
    EXPECT_EQ(row_text(wrapped.screen, 2), "next");

    // A text that ends in the last column leaves no empty row before the next.
    ScreenRun exact = on_screen({text(std::string(80, 'e'), true), text("next")}, 0, 0);
    EXPECT_EQ(row_text(exact.screen, 0), std::string(80, 'e'));
    // The wrap after column 80 waits for another byte. Done at once, it would put the cursor on
    // row 1, and the line end would then push "next" down to row 2.
    EXPECT_EQ(row_text(exact.screen, 1), "next");

    // Wrapping on the last row of the area scrolls it, not the bottom row.
    ScreenRun low = on_screen({text(std::string(81, 'z'))}, 23, 0, paint_bottom_row);
    // The 81st byte finds no row left in the area, so the 80 already written scroll up from row 23
    // to row 22.
    EXPECT_EQ(row_text(low.screen, 22), std::string(80, 'z'));
    EXPECT_EQ(row_text(low.screen, 23), "z");
    EXPECT_EQ(row_text(low.screen, 24), std::string(80, 'B'));
}

TEST(Screen, ItemFitUsesTheCursorColumn) {
    // Column 70 leaves 10 cells in the row. Eleven bytes do not fit, so the item moves to row 6
    // before its first byte is written; ten bytes stay on row 5.
    ScreenRun r = on_screen({text("0123456789A")}, 5, 70);
    EXPECT_EQ(row_text(r.screen, 5), "");
    EXPECT_EQ(row_text(r.screen, 6), "0123456789A");
    ScreenRun fits = on_screen({text("0123456789")}, 5, 70);
    EXPECT_EQ(row_text(fits.screen, 5), std::string(70, ' ') + "0123456789");
}

TEST(Screen, Controls) {
    // Cursor moves leave the cells alone, so later bytes overwrite: after "ab", left and c give
    // "ac", and after home an X replaces only the a of "abc". TAB goes to the next multiple of 8,
    // so c lands in column 8 and d in column 16, with the cursor at 17. Byte 08h is shown as a
    // character and does not step back.
    struct Case {
        const char* what;
        std::string printed;
        std::vector<std::string> rows;  // rows 0 to 2 afterwards
        uint8_t row, col;               // the cursor afterwards
        int bells;
    } cases[] = {
        {"bell", "a\x07" "b", {"ab", "", ""}, 0, 2, 1},
        {"TAB", "ab\tc\td", {"ab      c       d", "", ""}, 0, 17, 0},
        {"CR", "abc\rd", {"abc", "d", ""}, 1, 1, 0},
        {"LF", "abc\nd", {"abc", "d", ""}, 1, 1, 0},
        {"CR LF: two rows on", "abc\r\nd", {"abc", "", "d"}, 2, 1, 0},
        {"home", "abc\rdef\x0bX", {"Xbc", "def", ""}, 0, 1, 0},
        {"form feed clears the area", "abc\rdef\x0cX", {"X", "", ""}, 0, 1, 0},
        {"right", "a\x1c\x1c" "b", {"a  b", "", ""}, 0, 4, 0},
        {"left", "ab\x1d" "c", {"ac", "", ""}, 0, 2, 0},
        {"left stops at column 1", "\x1d\x1dx", {"x", "", ""}, 0, 1, 0},
        {"up", "a\rb\x1e" "c", {"ac", "b", ""}, 0, 2, 0},
        {"up stops at the top", "\x1e\x1eq", {"q", "", ""}, 0, 1, 0},
        {"down", "a\x1f" "b", {"a", " b", ""}, 1, 2, 0},
        {"other controls are shown", "\x01\x1b\x1a\x08", {"\x01\x1b\x1a\x08", "", ""}, 0, 4, 0},
    };
    for (const Case& c : cases) {
        ScreenRun r = on_screen({text(c.printed)}, 0, 0);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(row_text(r.screen, row), c.rows[row]) << c.what << " row " << row;
        EXPECT_EQ(r.screen.row, c.row) << c.what;
        EXPECT_EQ(r.screen.col, c.col) << c.what;
        EXPECT_EQ(r.bells, c.bells) << c.what;
    }
}

TEST(Screen, ControlsNeverReachTheBottomRow) {
    // Thirty moves down from row 0 would pass the bottom row; the cursor stops at row 23, where
    // the d appears.
    ScreenRun down = on_screen({text(std::string(30, '\x1f') + "d")}, 0, 0, paint_bottom_row);
    EXPECT_EQ(row_text(down.screen, 23), "d");
    EXPECT_EQ(row_text(down.screen, 24), std::string(80, 'B'));

    // The form feed is printed from row 10 and still clears the rows above it; only row 24 keeps
    // its painted y.
    ScreenRun cleared = on_screen({text("\x0c")}, 10, 0, paint_everything);
    for (int row = 0; row < 24; ++row) EXPECT_EQ(row_text(cleared.screen, row), "") << row;
    EXPECT_EQ(row_text(cleared.screen, 24), std::string(80, 'y'));
}

}  // namespace
