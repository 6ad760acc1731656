// The DOS programs' start-up in a small memory block: MEMPROBE leaves a free
// hole of a given size as the largest, each program runs in it, and
// MEMPROBE walks DOS's chain of memory blocks afterwards. In a hole smaller
// than a program needs, it writes "not enough memory (error 8)" (seen on the
// screen: DOSBox's > takes standard output only), nothing else, ends with
// ERRORLEVEL 1 and leaves the chain intact; in one large enough it runs as
// it does with all of memory.
#include <gtest/gtest.h>

#include "case_names.h"
#include "dos_test.h"
#include "support.h"

namespace {

struct MemoryCase {
    const char* name;
    const char* command;  // the run, from C:\ (LOGSIFT: from C:\LOG)
    const char* after;    // a second command to compare (NETSIM: its unload), or ""
    int small_kb;         // a hole smaller than the program needs
    int large_kb;         // and one it fits in
};

void PrintTo(const MemoryCase& c, std::ostream* os) { support::print_case(c.name, os); }

const MemoryCase memory_cases[] = {
    {"Clockpush", "CLOCKPSH.COM", "", 8, 16},
    {"Logsift", "LOGSIFT.COM", "", 40, 60},
    // 128 KB: the unload runs beside the resident part
    {"Netsim", "NETSIM.COM WS.NET", "NETSIM.COM /U", 30, 128},
};

// The frozen clock keeps logsift's "Output produced on" line the same in
// both runs; for the other two it is only a file to load.
const char* const workstation = "pc_clock = 1995-03-14 17:02:40.75\r\n";

class StartUp : public support::DosTest, public ::testing::WithParamInterface<MemoryCase> {
protected:
    StartUp()
        : DosTest(DOS_BIN_DIR, {"CLOCKPSH.COM", "LOGSIFT.COM", "NETSIM.COM", "MEMPROBE.COM", "SCRSAVE.COM"}) {}

    void SetUp() override {
        DosTest::SetUp();
        if (dir.empty()) return;
        std::system(("mkdir -p '" + dir + "/LOG'").c_str());
        put("LOG/SYS$LOG.ERR", support::read_file(EXAMPLES_DIR "/SYSTEM/SYS$LOG.ERR"));
        put("WS.NET", workstation);
        logsift_ = std::string(GetParam().name) == "Logsift";
        // logsift on the frozen clock, loaded below the hole
        if (logsift_) step("NETSIM.COM WS.NET > NUL");
    }

    // Runs the case's command (and with_after its second), the output to
    // OUTn.TXT (AFTERn.TXT) and ERRORLEVEL to RCn.TXT (RCAn.TXT).
    void runs(const std::string& n, bool with_after = true) {
        const MemoryCase& c = GetParam();
        if (logsift_) step("CD LOG");
        std::string up = logsift_ ? "..\\" : "";
        step(up + c.command + " > " + up + "OUT" + n + ".TXT", up + "RC" + n + ".TXT");
        if (with_after && *c.after) step(up + c.after + " > " + up + "AFTER" + n + ".TXT", up + "RCA" + n + ".TXT");
        if (logsift_) step("CD ..");
    }

    bool logsift_ = false;
};

int number_after(const std::string& text, const std::string& word) {
    size_t at = text.find(word);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + word.size());
}

TEST_P(StartUp, RefusesAHoleTooSmallAndLeavesTheChainIntact) {
    const MemoryCase& c = GetParam();
    step("MEMPROBE.COM hole " + std::to_string(c.small_kb) + " > NUL");
    step("CLS");
    runs("1", false);
    step("SCRSAVE.COM SCREEN.TXT");
    step("MEMPROBE.COM walk > WALK.TXT");
    run();

    std::string walk = got("WALK.TXT");
    EXPECT_NE(walk.find("chain ok\r\n"), std::string::npos) << walk;
    int largest = number_after(walk, "largest ");
    EXPECT_GT(largest, 0) << walk;
    EXPECT_LE(largest, c.small_kb * 64) << "the hole is the largest free block: " << walk;
    EXPECT_EQ(got("OUT1.TXT"), "");
    EXPECT_EQ(level("RC1.TXT"), 1);
    std::string screen = got("SCREEN.TXT");
    EXPECT_EQ(screen.substr(0, 82), "not enough memory (error 8)" + std::string(53, ' ') + "\r\n") << screen;
    EXPECT_EQ(screen.substr(82, 82), std::string(80, ' ') + "\r\n") << "one line only: " << screen;
}

TEST_P(StartUp, RunsInAHoleLargeEnoughAsWithAllOfMemory) {
    const MemoryCase& c = GetParam();
    runs("0");  // all of memory
    step("MEMPROBE.COM hole " + std::to_string(c.large_kb) + " > NUL");
    runs("1");
    step("MEMPROBE.COM walk > WALK.TXT");
    run();

    EXPECT_NE(got("WALK.TXT").find("chain ok\r\n"), std::string::npos) << got("WALK.TXT");
    EXPECT_NE(got("OUT0.TXT"), "");
    EXPECT_EQ(got("OUT1.TXT"), got("OUT0.TXT"));
    EXPECT_EQ(level("RC1.TXT"), level("RC0.TXT"));
    EXPECT_NE(level("RC0.TXT"), -1);
    if (*c.after) {
        EXPECT_EQ(got("AFTER1.TXT"), got("AFTER0.TXT"));
        EXPECT_EQ(level("RCA1.TXT"), 0) << got("AFTER1.TXT");
    }
}

INSTANTIATE_TEST_SUITE_P(Program, StartUp, ::testing::ValuesIn(memory_cases), support::CaseName());

}  // namespace
