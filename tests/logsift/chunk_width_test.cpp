// Which vectors the reader's chunk pass takes, built with the Linux
// machine's facts: the wide ones only where the processor has them, as on a
// processor without them their code stops the run on an illegal
// instruction. Both builds of the Linux-facts tests run it: on the host's
// processor, and on one without the wide vectors.
#include <gtest/gtest.h>

#include <string>

#include "fake_processor.h"
#include "harness.h"
#include "line_reader.h"
#include "plain_chunks.h"
#include "scan.h"

namespace {

constexpr uint8_t channel = 1;

TEST(ChunkWidth, TheWideVectorsOnlyWhereTheProcessorHasThem) {
    // Plain lines enough for many chunk passes, then a time change.
    std::string log = "head\r\n";
    while (log.size() < 60000) log += "3-14-95 9:00:00 am:    SERVER-3.12-1 Bindery open requested\r\n";
    log += "1.1.110 Network time was changed\r\n";
    machine::Setup setup;
    setup.log.bytes = log;
    machine::install(setup);
    static int matches;
    matches = 0;
    uint32_t before = wide_passes_made;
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
    if (fake::has_wide_vectors()) EXPECT_GT(wide_passes_made, before);
    else EXPECT_EQ(wide_passes_made, before) << "the wide vectors' code was entered";
}

}  // namespace
