// The string storage's limits when a line grows by whole runs of bytes: the
// error is the one that a byte at a time would have met first.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "text.h"

namespace {

struct LimitCase {
    const char* what;
    uint16_t kept;     // length of the kept text
    uint16_t so_far;   // bytes already in the line
    uint16_t adding;   // bytes of the run added next
    int error;
};

constexpr uint16_t storage = string_storage_size;
constexpr uint16_t longest = line_max_length;

const LimitCase limit_cases[] = {
    {"the longest line", 0, 0, longest, 0},
    {"one byte more", 0, 0, longest + 1, error_line_too_long},
    {"one byte more, in a second run", 0, 30000, longest - 30000 + 1, error_line_too_long},
    {"the longest line beside the longest kept text", longest, 0, longest, 0},
    {"storage full one byte before the line's limit", storage - longest + 1, 0, longest, error_out_of_string_space},
    {"both limits on the same byte: the length", storage - longest, 0, longest + 1, error_line_too_long},
    {"a long kept text leaves room", 40000, 20000, storage - 60000, 0},
    {"a long kept text, one byte past the room", 40000, 20000, storage - 60000 + 1, error_out_of_string_space},
    {"an empty run adds nothing", storage - 10, 10, 0, 0},
};

TEST(StringStorage, LimitsOfALineBuiltFromRuns) {
    static std::string kept, bytes;
    static const LimitCase* current;
    for (const LimitCase& c : limit_cases) {
        current = &c;
        kept.assign(c.kept, 'k');
        bytes.assign(c.so_far + c.adding, 'b');
        machine::install(machine::Setup{});
        harness::Outcome o = harness::run([] {
            keep_text(Text{reinterpret_cast<const uint8_t*>(kept.data()), current->kept});
            begin_line();
            const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
            add_to_line(b, current->so_far);
            add_to_line(b + current->so_far, current->adding);
            Text line = finished_line();
            ASSERT_EQ(line.length, current->so_far + current->adding);
            EXPECT_EQ(harness::str(kept_text()), kept);
        });
        EXPECT_EQ(o.error, c.error) << c.what;
    }
}

TEST(StringStorage, AWholeLineKeepsTheSameLimits) {
    static std::string kept, bytes;
    static const LimitCase* current;
    for (const LimitCase& c : limit_cases) {
        if (c.so_far) continue;
        current = &c;
        kept.assign(c.kept, 'k');
        bytes.assign(c.adding, 'b');
        machine::install(machine::Setup{});
        harness::Outcome o = harness::run([] {
            keep_text(Text{reinterpret_cast<const uint8_t*>(kept.data()), current->kept});
            Text line = whole_line(reinterpret_cast<const uint8_t*>(bytes.data()), current->adding);
            EXPECT_EQ(harness::str(line), bytes);
        });
        EXPECT_EQ(o.error, c.error) << c.what;
    }
}

// A run that does not follow the line's last byte in the block (a NUL was
// dropped between them) moves the line into the storage; the block may then
// be filled again without harm.
TEST(StringStorage, APiecedLineAndTheKeptTextOutliveTheirBlock) {
    static std::string block;
    static std::string seen_kept, seen_line;
    static const char bytes[] = "kept line|first piece\0second piece|more";
    block.assign(bytes, sizeof bytes - 1);
    machine::install(machine::Setup{});
    harness::Outcome o = harness::run([] {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(block.data());
        keep_text(whole_line(b, 9));  // "kept line"
        begin_line();
        add_to_line(b + 10, 11);  // "first piece"
        add_to_line(b + 22, 12);  // "second piece", past the NUL
        save_from_input_block();
        block.assign(block.size(), '#');  // the next block overwrites this one
        add_to_line(reinterpret_cast<const uint8_t*>("|again"), 6);
        seen_line = harness::str(finished_line());
        seen_kept = harness::str(kept_text());
    });
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(seen_kept, "kept line");
    EXPECT_EQ(seen_line, "first piecesecond piece|again");
}

}  // namespace
