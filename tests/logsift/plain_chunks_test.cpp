// The chunk pass in each width of vectors the host has (SSE2's 16 bytes,
// AVX2's 32, AVX-512's 64), against a byte-at-a-time statement of where a
// pass must stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plain_chunks.h"

namespace {

constexpr uint8_t cr = 0x0D, lf = 0x0A;
const std::string lead = "1.1.110";

// The plain statement: the first byte that stops a pass is a control byte
// other than a CR (unless right after a CR) or an LF right after a CR, or
// the first of a line (behind a CR or an LF) that begins with the lead.
// A pass looks at whole chunks as long as two bytes stand behind the chunk
// and at most plain_run_most bytes are looked at, and up to two bytes short
// of the count where that is nearer than a chunk; with no stop in them it
// passes them all.
uint16_t model_length(const uint8_t* bytes, uint16_t count) {
    uint16_t covered = 0;
    while (covered + chunk_size + 2 <= count && covered + chunk_size <= plain_run_most) covered += chunk_size;
    if (covered && covered + chunk_size > count - 2 && covered < plain_run_most) covered = count - 2;  // to the data's end
    for (uint16_t i = 0; i < covered; ++i) {
        uint8_t b = bytes[i], before = bytes[i - 1];
        bool line_end = (b == cr && before != cr) || (b == lf && before == cr);
        if (b < 0x20 && !line_end) return i;
        bool line_start = before == cr || before == lf;
        if (line_start && std::string(reinterpret_cast<const char*>(bytes + i), lead.size()) == lead) return i;
    }
    return covered;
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

using Pass = uint16_t (*)(const uint8_t*, uint16_t, const LeadProbe&);
struct Width {
    const char* name;
    Pass pass;
    bool here;  // the host has its vectors
};

std::vector<Width> widths() {
    return {
        {"SSE2", narrow_chunks::plain_chunks_length<byte_vector>, true},
        {"AVX2", wide_chunks::plain_chunks_length<wide_byte_vector>, wide_vectors_work()},
        {"AVX-512", widest_chunks::plain_chunks_length<widest_byte_vector>, widest_vectors_work()},
    };
}

TEST(PlainChunks, StopAtTheFirstByteOfAnotherShape) {
    const LeadProbe probe = lead_probe(Text{reinterpret_cast<const uint8_t*>(lead.data()), uint16_t(lead.size())});
    // Bytes of each kind put at every place of the first three chunks of
    // plain lines, with the bytes behind them: those that stop a pass, and
    // those that never do.
    struct Kind {
        std::string what;
        std::string bytes;
        bool lf_alone;  // an LF whose byte before is no CR
    };
    std::vector<Kind> kinds = {
        {"lone LF", "\n", true},
        {"the lead", lead, false},
        {"the lead behind a CR LF", "\r\n" + lead, false},
        {"the lead behind a lone CR", "\r" + lead, false},
        {"the lead's first, last two", "1x1x110", false},
        {"another message number", "\r\n1.1.100 x", false},
        {"the lead but its last", "\r\n1.1.11x", false},
        {"CR alone", "\rx", false},
        {"CR CR", "\r\r", false},
        {"CR LF", "\r\n", false},
        {"CR LF LF", "\r\n\n", false},
        {"80h", "\x80", false},
        {"FFh", "\xff", false},
        {"A0h", "\xa0", false},
        {"7Fh", "\x7f", false},
        {"space", " ", false},
    };
    // Every other control byte, NUL and Ctrl-Z among them, alone and right
    // after a CR.
    for (int b = 0; b < 0x20; ++b) {
        if (b == cr || b == lf) continue;
        char name[16];
        std::snprintf(name, sizeof name, "%02Xh", b);
        kinds.push_back({name, std::string(1, char(b)), false});
        kinds.push_back({std::string("CR ") + name, "\r" + std::string(1, char(b)), false});
    }
    for (const Width& width : widths()) {
        if (!width.here) {
            std::printf("the host has no %s: not tested\n", width.name);
            continue;
        }
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            std::vector<uint8_t> base = plain_lines(3 * chunk_size + 60, seed);
            for (const auto& kind : kinds) {
                for (size_t at = 2; at < 3 * chunk_size + 2; ++at) {
                    std::vector<uint8_t> bytes = base;
                    if (kind.lf_alone) bytes[at - 1] = 'x';
                    for (size_t i = 0; i < kind.bytes.size(); ++i) bytes[at + i] = uint8_t(kind.bytes[i]);
                    // Counts that leave the last chunk one byte short of room
                    // for a line end behind it, and that fit whole chunks.
                    for (uint16_t count : {uint16_t(bytes.size() - 2 - 20), uint16_t(2 * chunk_size + 3),
                                           uint16_t(2 * chunk_size + 1), uint16_t(chunk_size + 1)}) {
                        const uint8_t* start = bytes.data() + 2;
                        ASSERT_EQ(width.pass(start, count, probe), model_length(start, count))
                            << width.name << ": " << kind.what << " at " << at - 2 << ", count " << count << ", seed "
                            << seed;
                    }
                }
            }
        }
    }
}

TEST(PlainChunks, APassCoversAtMostWhatTheLimitsAllow) {
    // A whole input block of plain lines: a pass covers plain_run_most bytes,
    // short enough that a line within it keeps both limits beside the
    // longest line the loop keeps.
    const LeadProbe probe = lead_probe(Text{reinterpret_cast<const uint8_t*>(lead.data()), uint16_t(lead.size())});
    std::vector<uint8_t> bytes = plain_lines(32768 + 2 + 32, 7);
    for (const Width& width : widths()) {
        if (!width.here) continue;
        EXPECT_EQ(width.pass(bytes.data() + 2, 32768, probe), plain_run_most) << width.name;
    }
    EXPECT_LE(short_line + plain_run_most, string_storage_size);
    EXPECT_LE(plain_run_most, short_line);
}

}  // namespace
