// No byte of a log acts on the terminal that logsift prints to: on the
// screen and in plain text, in a UTF-8 locale and in an 8-bit one, a log
// of escape sequences, 8-bit controls and glyphs whose UTF-8 holds such
// bytes sets no title, switches no screen and types no answer into the
// input; a cursor answer that comes too late is dropped, not left for the
// next reader.
#include "logsift_terminal.h"

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

namespace {

using namespace screen;

// A title (OSC 2), the alternate screen (DECSET 1049), the cursor query;
// the same as 8-bit CSI and OSC; the glyphs BCh and BEh, whose UTF-8 ends
// in 9Dh (OSC) and 9Bh (CSI). A form feed first, which clears the area.
const std::string hostile =
    "Severity = 0.\r\n"
    "1.1.110 form feed \x0c here\r\n"
    "1.1.110 seven-bit \x1b]2;PWNED\x07 \x1b[?1049h \x1b[6n\r\n"
    "1.1.110 eight-bit \x9d" "2;PWNED\x07 \x9b?1049h \x9b" "6n\r\n"
    "1.1.110 glyphs \xbc" "2;PWNED\x07 \xbe" "6n\r\n" +
    entries(0, 2);

// The run's own sequences: moves, the area, scrolls, clearing a row, the
// cursor kept and put back, the query.
const std::regex own_sequences("\x1b\\[[0-9;]*[HrSK]|\x1b\\[6n|\x1b[78]");

bool valid_utf8(const std::string& bytes) {
    int more = 0;  // continuation bytes still to come
    for (unsigned char b : bytes) {
        if (more) {
            if ((b & 0xC0) != 0x80) return false;
            --more;
        } else if (b >= 0x80) {
            more = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
            if (more < 0) return false;
        }
    }
    return more == 0;
}

TEST_F(LogsiftOnTerminal, NoByteOfTheLogActsOnTheTerminal) {
    struct Case {
        const char* name;
        std::string env;
        bool utf8, drawn;
    } cases[] = {
        {"screen, UTF-8", "LC_ALL=C.UTF-8 ", true, true},
        {"screen, 8-bit", "LC_ALL=C ", false, true},
        {"plain text, UTF-8", "LC_ALL=C.UTF-8 TERM=dumb ", true, false},
        {"plain text, 8-bit", "LC_ALL=C TERM=dumb ", false, false},
    };
    prepare(dir, hostile);
    support::RunResult whole = redirected(dir);
    ASSERT_EQ(whole.code, 0) << whole.err;
    ASSERT_NE(whole.out.find("\x1b]2;PWNED"), std::string::npos) << "a file gets the bytes as they are";
    write_logsift_script();
    support::write_file(path("inner.sh"), logsift() + "\n" + save_status(path("rc")) +
                                              "stty -icanon -echo min 0 time 5; head -c 64 > '" + path("left.tmp") +
                                              "'; mv '" + path("left.tmp") + "' '" + path("left") + "'\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget({"rc", "left", "record"});
        run_script(rows, cols,
                   cleared_with_marker(rows, marker) + c.env + "'" RELAY_EXE "' --record '" + path("record") +
                       "' -- sh '" + path("inner.sh") + "'\n");
        ASSERT_TRUE(wait_file("left")) << pane->text();
        EXPECT_EQ(read("rc"), "0\n");
        EXPECT_EQ(read("left"), "") << "an answer typed into the input";
        EXPECT_EQ(pane->tmux("display -p '#{pane_title}'").find("PWNED"), std::string::npos) << "the title set";
        EXPECT_EQ(pane->tmux("display -p '#{alternate_on}'"), "0\n") << "the alternate screen";

        std::string record = read("record");
        ASSERT_NE(record.find("2;PWNED"), std::string::npos);
        std::string left = std::regex_replace(record, own_sequences, "");
        EXPECT_EQ(left.find('\x1b'), std::string::npos) << "an ESC of the log reached the terminal";
        if (c.utf8) {
            EXPECT_TRUE(valid_utf8(record)) << "9Bh and 9Dh only inside UTF-8 characters";
            for (const char* glyph : {"\xe2\x86\x90]2;PWNED", "\xe2\x95\x9d" "2;PWNED", "\xe2\x95\x9b" "6n"})
                EXPECT_NE(pane->text().find(glyph), std::string::npos) << glyph << "\n" << pane->text();
            if (c.drawn) expect_drawn(rows, cols, marker, whole.out);
        } else {
            size_t high = std::count_if(record.begin(), record.end(), [](char b) { return b & 0x80; });
            EXPECT_EQ(high, 0u) << "bytes above 7Fh, which an 8-bit terminal may take for C1 controls";
            EXPECT_NE(pane->text().find("seven-bit ?]2;PWNED ?[?1049h ?[6n"), std::string::npos) << pane->text();
            EXPECT_NE(pane->text().find("glyphs ?2;PWNED ?6n"), std::string::npos) << pane->text();
        }
    }
}

// A terminal that answers the cursor query after the run's wait: the
// answer is not shown, and the next reader does not get it.
TEST_F(LogsiftOnTerminal, LateCursorAnswerIsTakenAndDropped) {
    std::string head = "Severity = 0.\r\n" + entries(0, 3) + filler(70000);
    std::string tail = entries(3, 2);
    prepare(dir, "");
    write_logsift_script();
    support::write_file(path("inner.sh"), feed_log(head, tail) + logsift() + "\n" + save_status(path("rc")) +
                                              "stty -icanon -echo min 0 time 5; head -c 64 > '" + path("left.tmp") +
                                              "'; mv '" + path("left.tmp") + "' '" + path("left") + "'\n");
    run_script(rows, cols,
               cleared_with_marker(rows, marker) + "'" RELAY_EXE "' --mute --late 1500 --asked '" + path("asked") +
                   "' -- sh '" + path("inner.sh") + "'\n");
    ASSERT_TRUE(wait_file("asked"));
    EXPECT_TRUE(wait_shown("SUPERVISOR (2)")) << pane->text();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // the answer comes meanwhile
    let_tail_go();
    ASSERT_TRUE(wait_file("left")) << pane->text();
    EXPECT_EQ(read("rc"), "0\n");
    EXPECT_EQ(read("left"), "");
    EXPECT_EQ(pane->text().find("5;1R"), std::string::npos) << pane->text();
}

}  // namespace
