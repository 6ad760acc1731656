// Passing whole chunks of plain lines by vectors, with SSE2's 16 bytes and
// AVX2's 32 (compiled here for any x86-64: the same lanes, two at a time),
// against a byte-at-a-time statement of what a chunk may hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plain_chunks.h"

namespace {

using Vector16 = uint8_t __attribute__((vector_size(16)));
using Vector32 = uint8_t __attribute__((vector_size(32)));

constexpr uint8_t cr = 0x0D, lf = 0x0A;

// The plain statement: a chunk passes when every byte below 20h in it is a
// CR or an LF right after a CR, and no byte in it is first followed by
// second; passes stop two bytes short of the count and at most at most.
uint16_t model_length(const uint8_t* bytes, uint16_t count, uint8_t first, uint8_t second, uint16_t chunk,
                      uint16_t most) {
    uint16_t length = 0;
    while (length + chunk + 2 <= count && length + chunk <= most) {
        for (uint16_t i = length; i < length + chunk; ++i) {
            uint8_t b = bytes[i];
            if (b < 0x20 && b != cr && !(b == lf && bytes[i - 1] == cr)) return length;
            if (b == first && bytes[i + 1] == second) return length;
        }
        length = static_cast<uint16_t>(length + chunk);
    }
    return length;
}

// Plain lines of 20 to 79 bytes, CR LF or a lone CR, behind a line end.
std::vector<uint8_t> plain_lines(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes{cr, lf};  // the end of the line before
    uint32_t state = seed;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    while (bytes.size() < size) {
        for (uint32_t n = 20 + next(60); n; --n) bytes.push_back(static_cast<uint8_t>(0x20 + next(0x60)));
        bytes.push_back(cr);
        if (next(8)) bytes.push_back(lf);
    }
    bytes.resize(size);
    return bytes;
}

template <typename Vector>
void check_stops(const char* name) {
    constexpr uint16_t chunk = chunk_size<Vector>;
    // One byte of each kind put at every place of the first three chunks of
    // plain lines: the bytes that stop a pass, and those that never do.
    struct Byte {
        const char* what;
        uint8_t byte;
        uint8_t behind;  // put after it, unless 0
    };
    const Byte kinds[] = {
        {"NUL", 0x00, 0},         {"lone LF", 'x', 0},      {"Ctrl-Z", 0x1A, 0},  {"TAB", 0x09, 0},
        {"1Fh", 0x1F, 0},         {"lead", '1', '.'},       {"lead's first only", '1', 'x'},
        {"CR alone", cr, 'x'},    {"CR LF", cr, lf},        {"80h", 0x80, 0},    {"FFh", 0xFF, 0},
        {"A0h", 0xA0, 0},         {"7Fh", 0x7F, 0},         {"space", 0x20, 0},
    };
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        std::vector<uint8_t> base = plain_lines(3 * chunk + 40, seed);
        for (const Byte& kind : kinds) {
            for (size_t at = 2; at < 3 * chunk + 2; ++at) {
                std::vector<uint8_t> bytes = base;
                if (kind.byte == 'x') {  // an LF whose byte before is no CR
                    bytes[at - 1] = 'x';
                    bytes[at] = lf;
                } else {
                    bytes[at] = kind.byte;
                }
                if (kind.behind) bytes[at + 1] = kind.behind;
                // A count one byte past whole chunks leaves the last of them
                // one byte behind: too few for a line end there.
                for (uint16_t count : {static_cast<uint16_t>(bytes.size() - 2), static_cast<uint16_t>(2 * chunk + 3),
                                       static_cast<uint16_t>(2 * chunk + 1), static_cast<uint16_t>(chunk + 1)}) {
                    const uint8_t* start = bytes.data() + 2;
                    ASSERT_EQ(plain_chunks_length<Vector>(start, count, '1', '.'),
                              model_length(start, count, '1', '.', chunk, plain_run_most<Vector>))
                        << name << ": " << kind.what << " at " << at - 2 << ", count " << count << ", seed " << seed;
                }
            }
        }
    }
}

TEST(PlainChunks, StopAtTheChunkThatHoldsAByteOfAnotherShape) {
    check_stops<Vector16>("16-byte vectors");
    check_stops<Vector32>("32-byte vectors");
}

template <typename Vector>
void check_most() {
    // A whole input block of plain lines: a pass covers plain_run_most bytes,
    // short enough that a line within it keeps both limits beside the
    // longest line kept.
    std::vector<uint8_t> bytes = plain_lines(32768 + 2, 7);
    const uint8_t* start = bytes.data() + 2;
    EXPECT_EQ(plain_chunks_length<Vector>(start, 32768, '1', '.'), plain_run_most<Vector>);
    EXPECT_LE(line_max_length + plain_run_most<Vector>, string_storage_size);
    EXPECT_GT(line_max_length + plain_run_most<Vector> + chunk_size<Vector>, string_storage_size);
}

TEST(PlainChunks, APassCoversAtMostWhatTheLimitsAllow) {
    check_most<Vector16>();
    check_most<Vector32>();
}

}  // namespace
