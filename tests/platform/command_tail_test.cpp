// The command tail split into words, as CLOCKPSH and NETSIM take it: the
// count, the first word, and the word's buffer never written past.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "command_tail.h"

namespace {

struct TailCase {
    std::string tail;
    uint16_t words;
    std::string first;
};

TEST(CommandTail, WordsAndTheFirstOfThem) {
    const TailCase cases[] = {
        {"", 0, ""},
        {" \t ", 0, ""},
        {" /D", 1, "/D"},
        {"\tWS1.INI\t", 1, "WS1.INI"},
        {" WS1.INI WS2.INI", 2, "WS1.INI"},
        {" \"MY WS.INI\"", 1, "MY WS.INI"},
        {" a\"b c\"d e", 2, "ab cd"},
        {" \"\"", 1, ""},
        {" \"open to the end", 1, "open to the end"},
        {" /i/b", 1, "/i/b"},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE("tail [" + c.tail + "]");
        char word[16];
        uint16_t length = 99;
        EXPECT_EQ(split_command_tail(c.tail.data(), static_cast<uint16_t>(c.tail.size()), word, sizeof word, length),
                  c.words);
        EXPECT_EQ(std::string(word, length), c.first);
    }
}

// A first word longer than the buffer keeps what fits; the bytes after
// the buffer stay as they were.
TEST(CommandTail, ALongFirstWordStaysInItsBuffer) {
    for (size_t size : {size_t{15}, size_t{16}, size_t{17}, size_t{200}}) {
        SCOPED_TRACE(size);
        const std::string tail = " \"" + std::string(size, 'W') + "\" second";
        char buffer[16 + 4];
        std::memset(buffer, 0xF6, sizeof buffer);
        uint16_t length;
        EXPECT_EQ(split_command_tail(tail.data(), static_cast<uint16_t>(tail.size()), buffer, 16, length), 2);
        const size_t kept = size < 16 ? size : 16;
        EXPECT_EQ(length, kept);
        EXPECT_EQ(std::string(buffer, length), std::string(kept, 'W'));
        for (size_t i = 16; i < sizeof buffer; ++i) EXPECT_EQ(static_cast<uint8_t>(buffer[i]), 0xF6) << i;
    }
}

}  // namespace
