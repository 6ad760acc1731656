// Which vectors the reader's chunk pass takes, built with the Linux
// machine's facts: the wider ones only where the processor has them, as on
// a processor without them their code stops the run on an illegal
// instruction, and the widest it has. The three builds of the Linux-facts
// tests run it: on the host's processor, on one without AVX-512, and on one
// without AVX2.
#include <gtest/gtest.h>

#include <string>

#include "fake_processor.h"
#include "harness.h"
#include "line_reader.h"
#include "plain_chunks.h"
#include "scan.h"

namespace {

constexpr uint8_t channel = 1;

TEST(ChunkWidth, TheWidestVectorsTheProcessorHas) {
    // Plain lines enough for many chunk passes, then a time change.
    std::string log = "head\r\n";
    while (log.size() < 60000) log += "3-14-95 9:00:00 am:    SERVER-3.12-1 Bindery open requested\r\n";
    log += "1.1.110 Network time was changed\r\n";
    machine::Setup setup;
    setup.log.bytes = log;
    machine::install(setup);
    static int matches;
    matches = 0;
    const uint32_t narrow_before = narrow_chunks::passes_made, wide_before = wide_chunks::passes_made,
                   widest_before = widest_chunks::passes_made;
    harness::Outcome o = harness::run([] {
        open_for_input(literal("SYS$LOG.ERR"), channel);
        keep_text(read_line(channel));
        do {
            pass_lines(channel, is_time_change, literal("1.1.110"));
            if (is_time_change(keep_text(read_line(channel)))) ++matches;
        } while (!at_end(channel));
    });
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(matches, 1);
    const uint32_t narrow = narrow_chunks::passes_made - narrow_before, wide = wide_chunks::passes_made - wide_before,
                   widest = widest_chunks::passes_made - widest_before;
    if (fake::has_widest_vectors()) {
        EXPECT_GT(widest, 0u);
        EXPECT_EQ(wide + narrow, 0u) << "narrower vectors than the processor has";
    } else if (fake::has_wide_vectors()) {
        EXPECT_GT(wide, 0u);
        EXPECT_EQ(widest, 0u) << "the widest vectors' code was entered";
        EXPECT_EQ(narrow, 0u) << "narrower vectors than the processor has";
    } else {
        EXPECT_GT(narrow, 0u);
        EXPECT_EQ(wide + widest, 0u) << "the wider vectors' code was entered";
    }
}

}  // namespace
