// Finding the end of a run of text, or of NUL bytes, a word at a time, with
// the word of the DOS build and the fake (32 bits) and of the Linux build
// (64 bits).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "byte_runs.h"

namespace {

// The plain answer: the bytes before the first one below 20h.
uint16_t plain_run(const uint8_t* bytes, uint16_t count) {
    uint16_t n = 0;
    while (n < count && bytes[n] >= 0x20) ++n;
    return n;
}

template <typename Word>
void check_every_place(const char* word_name) {
    // Bytes on either side of the borrow the word trick relies on, and every
    // kind of control byte, at every place in runs of every length up to
    // eight words, starting at every offset within a word. The CR past the
    // count is the stop that text_stop needs instead of a count; it may
    // read two words from where it stands.
    const uint8_t plain[] = {0x20, 0x21, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xDF, 0xE0, 0xFF};
    const uint8_t controls[] = {0x00, 0x0A, 0x0D, 0x1A, 0x09, 0x01, 0x1F};
    constexpr int most = 8 * sizeof(Word) + 3;
    uint8_t block[most + 5 * sizeof(Word)];
    for (int offset = 0; offset < static_cast<int>(sizeof(Word)); ++offset) {
        uint8_t* bytes = block + offset;
        for (int length = 0; length <= most; ++length) {
            for (int at = -1; at < length; ++at) {  // -1: no control byte
                for (uint8_t control : controls) {
                    for (int i = 0; i < static_cast<int>(sizeof block); ++i) block[i] = plain[(i + length) % sizeof plain];
                    if (at >= 0) bytes[at] = control;
                    if (at >= 0 && at + 1 < length) bytes[at + 1] = 0x0A;  // more controls above it
                    bytes[length] = 0x0D;  // past the count: not looked at
                    uint16_t count = static_cast<uint16_t>(length);
                    ASSERT_EQ(text_run_length<Word>(bytes, count), plain_run(bytes, count))
                        << word_name << ": offset " << offset << ", length " << length << ", control " << int(control)
                        << " at " << at;
                    ASSERT_EQ(text_stop<Word>(bytes) - bytes, plain_run(bytes, count))
                        << word_name << " to the stop: offset " << offset << ", length " << length << ", control "
                        << int(control) << " at " << at;
                    if (at < 0) break;
                }
            }
        }
    }
}

TEST(TextRun, StopsAtTheFirstControlByteWithEitherWord) {
    check_every_place<uint32_t>("32-bit words");
    check_every_place<uint64_t>("64-bit words");
}

// The plain answer: the bytes before the first one that is not NUL.
uint16_t plain_nul_run(const uint8_t* bytes, uint16_t count) {
    uint16_t n = 0;
    while (n < count && bytes[n] == 0) ++n;
    return n;
}

template <typename Word>
void check_every_nul_run(const char* word_name) {
    // A byte that ends the run at every place, of every kind (a low bit, a
    // high bit, a line end), in runs of every length up to eight words and a
    // half, from every offset within a word; NULs past the count.
    const uint8_t enders[] = {0x01, 0x0D, 0x20, 0x80, 0xFF};
    constexpr int most = 8 * sizeof(Word) + sizeof(Word) / 2 + 1;
    uint8_t block[most + 16];
    for (int offset = 0; offset < static_cast<int>(sizeof(Word)); ++offset) {
        uint8_t* bytes = block + offset;
        for (int length = 0; length <= most; ++length) {
            for (int at = -1; at < length; ++at) {  // -1: NULs to the end
                for (uint8_t ender : enders) {
                    for (uint8_t& b : block) b = 0;
                    if (at >= 0) bytes[at] = ender;
                    if (at >= 0 && at + 1 < length) bytes[at + 1] = 0xFF;
                    uint16_t count = static_cast<uint16_t>(length);
                    ASSERT_EQ(nul_run_length<Word>(bytes, count), plain_nul_run(bytes, count))
                        << word_name << ": offset " << offset << ", length " << length << ", byte " << int(ender)
                        << " at " << at;
                    if (at < 0) break;
                }
            }
        }
    }
}

TEST(NulRun, StopsAtTheFirstOtherByteWithEitherWord) {
    check_every_nul_run<uint32_t>("32-bit words");
    check_every_nul_run<uint64_t>("64-bit words");
}

TEST(TextRun, AWholeInputBlockOfText) {
    std::string block(32768, 'x');
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block.data());
    EXPECT_EQ(text_run_length<uint64_t>(bytes, 32768), 32768);
    block[32767] = '\r';
    EXPECT_EQ(text_run_length<uint64_t>(bytes, 32768), 32767);
    EXPECT_EQ(text_run_length<uint32_t>(bytes, 512), 512);
}

TEST(NulRun, AWholeInputBlockOfNuls) {
    std::string block(32768, '\0');
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block.data());
    EXPECT_EQ(nul_run_length<uint64_t>(bytes, 32768), 32768);
    block[32767] = 'x';
    EXPECT_EQ(nul_run_length<uint64_t>(bytes, 32768), 32767);
    EXPECT_EQ(nul_run_length<uint32_t>(bytes, 512), 512);
}

}  // namespace
