// No byte of a log acts on the terminal that logsift prints to: with and
// without cursor moves, in a UTF-8 locale and in an 8-bit one, a log of
// escape sequences, 8-bit controls and glyphs whose UTF-8 holds such bytes
// sets no title, switches no screen and types no answer into the input. The
// run itself asks the terminal nothing and sets nothing on it, however it
// is run.
#include "logsift_terminal.h"

#include <algorithm>
#include <regex>

namespace {

using namespace screen;

// A title (OSC 2), the alternate screen (DECSET 1049), the cursor query, a
// DEL; the same as 8-bit CSI and OSC; the glyphs BCh and BEh, whose UTF-8
// ends in 9Dh (OSC) and 9Bh (CSI). A form feed first, which clears the
// window.
const std::string hostile =
    "Severity = 0.\r\n"
    "1.1.110 form feed \x0c here\r\n"
    "1.1.110 seven-bit \x1b]2;PWNED\x07 \x1b[?1049h \x1b[6n\x7f\r\n"
    "1.1.110 eight-bit \x9d" "2;PWNED\x07 \x9b?1049h \x9b" "6n\r\n"
    "1.1.110 glyphs \xbc" "2;PWNED\x07 \xbe" "6n\r\n" +
    entries(0, 2);

// The run's own sequences: the cursor moved by some rows or columns, the
// window cleared.
const std::regex own_sequences("\x1b\\[[0-9]+[ABCD]|\x1b\\[H\x1b\\[2J");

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
        {"no cursor moves, UTF-8", "LC_ALL=C.UTF-8 TERM=dumb ", true, false},
        {"no cursor moves, 8-bit", "LC_ALL=C TERM=dumb ", false, false},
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
            for (const char* glyph : {"\xe2\x86\x90]2;PWNED", "\xe2\x86\x90[6n\xe2\x8c\x82", "\xe2\x95\x9d" "2;PWNED",
                                      "\xe2\x95\x9b" "6n"})
                EXPECT_NE(pane->text().find(glyph), std::string::npos) << glyph << "\n" << pane->text();
            if (c.drawn) expect_drawn(rows, cols, marker, whole.out);
        } else {
            size_t high = std::count_if(record.begin(), record.end(), [](char b) { return b & 0x80; });
            EXPECT_EQ(high, 0u) << "bytes above 7Fh, which an 8-bit terminal may take for C1 controls";
            EXPECT_NE(pane->text().find("seven-bit ?]2;PWNED ?[?1049h ?[6n?"), std::string::npos) << pane->text();
            EXPECT_NE(pane->text().find("glyphs ?2;PWNED ?6n"), std::string::npos) << pane->text();
        }
    }
}

// However the run meets its terminal, it asks nothing of it (no cursor
// query, whose answer another reader would take for typed input) and sets
// nothing on it (no scrolling area, no kept cursor, no mode): every byte it
// writes is a glyph, a console control or one of its own moves. On a
// terminal that is not its controlling one, in a window of one row, and
// with a second run on the same terminal alike.
TEST_F(LogsiftOnTerminal, RunAsksAndSetsNothingOnItsTerminal) {
    struct Case {
        const char* name;
        std::string run;
    } cases[] = {
        {"in the foreground", logsift()},
        {"no controlling terminal", "setsid -w " + logsift()},
        {"a window of one row", "stty rows 1; " + logsift()},
        {"two runs on one terminal", logsift() + " > /dev/tty | " + logsift()},
    };
    prepare(dir, "Severity = 0.\r\n" + entries(0, 30));
    write_logsift_script();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget({"rc", "left", "record", "before.stty", "after.stty"});
        support::write_file(path("inner.sh"), "stty -g > '" + path("before.stty") + "'\n" + c.run + "\n" +
                                                  save_status(path("rc")) + "stty -g > '" + path("after.stty") + "'\n" +
                                                  "stty -icanon -echo min 0 time 5; head -c 64 > '" + path("left.tmp") +
                                                  "'; mv '" + path("left.tmp") + "' '" + path("left") + "'\n");
        run_script(rows, cols, "'" RELAY_EXE "' --record '" + path("record") + "' -- sh '" + path("inner.sh") + "'\n");
        ASSERT_TRUE(wait_file("left")) << pane->text();
        EXPECT_EQ(read("rc"), "0\n");
        EXPECT_EQ(read("left"), "") << "an answer typed into the input";
        EXPECT_EQ(read("after.stty"), read("before.stty"));
        std::string record = read("record");
        ASSERT_NE(record.find("SUPERVISOR (29)"), std::string::npos) << record;
        std::string left = std::regex_replace(record, own_sequences, "");
        size_t other = left.find('\x1b');
        EXPECT_EQ(other, std::string::npos) << "a sequence of another kind: " << left.substr(other == std::string::npos ? 0 : other, 16);
    }
}

}  // namespace
