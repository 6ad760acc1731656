// The DOS programs' start-up in a small memory block: MEMPROBE leaves a free
// hole of a given size as the largest, each program runs in it, and
// MEMPROBE walks DOS's chain of memory blocks afterwards. In a hole smaller
// than a program needs, it writes "NAME: not enough memory (error 8)" (seen
// on the screen: DOSBox's > takes standard output only), nothing else, ends
// with its ERRORLEVEL for it and leaves the chain intact; in one large
// enough it runs as it does with all of memory. A hole of exactly the
// paragraphs it needs (its link map's __paragraphs_needed) is enough, one
// paragraph less is not.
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
    const char* told;     // the name its memory line begins with
    int memory_exit;      // its ERRORLEVEL then: CLOCKPSH's is no outcome's of the run
};

void PrintTo(const MemoryCase& c, std::ostream* os) { support::print_case(c.name, os); }

const MemoryCase memory_cases[] = {
    {"Clockpush", "CLOCKPSH.COM", "", 8, 16, "clockpush", 5},
    {"Logsift", "LOGSIFT.COM", "", 40, 60, "logsift", 1},
    // 128 KB: the unload runs beside the resident part
    {"Netsim", "NETSIM.COM WS.NET", "NETSIM.COM /U", 30, 128, "NETSIM", 1},
};

// The paragraphs that the program's start-up asks of DOS, from its link map.
int paragraphs_needed(const std::string& command) {
    std::string map = support::read_file(DOS_BIN_DIR "/" + command.substr(0, command.find(' ')) + ".map");
    size_t at = map.find("__paragraphs_needed = ");
    if (at == std::string::npos) return -1;
    size_t line = map.rfind('\n', at);
    return std::stoi(map.substr(line + 1, at - line - 1), nullptr, 16);
}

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

    // The screen after a refusal: the memory line alone.
    void expect_refused_on(const std::string& screen) {
        const MemoryCase& c = GetParam();
        const std::string line = std::string(c.told) + ": not enough memory (error 8)";
        EXPECT_EQ(screen.substr(0, 82), line + std::string(80 - line.size(), ' ') + "\r\n") << screen;
        EXPECT_EQ(screen.substr(82, 82), std::string(80, ' ') + "\r\n") << "one line only: " << screen;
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
    EXPECT_EQ(level("RC1.TXT"), c.memory_exit);
    expect_refused_on(got("SCREEN.TXT"));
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

// The start-up's test of the block against what the program needs: a block
// of exactly that many paragraphs runs it as all of memory does, one
// paragraph less is refused.
TEST_P(StartUp, RunsInABlockOfExactlyWhatItNeeds) {
    const int needed = paragraphs_needed(GetParam().command);
    ASSERT_GT(needed, 0);
    runs("0");  // all of memory (NETSIM: unloaded again)
    step("MEMPROBE.COM fit " + std::to_string(needed) + " > NUL", "FIT.RC");
    runs("1", false);
    run();
    EXPECT_EQ(level("FIT.RC"), 0) << "the hole was not made";
    EXPECT_NE(got("OUT0.TXT"), "");
    EXPECT_EQ(got("OUT1.TXT"), got("OUT0.TXT"));
    EXPECT_EQ(level("RC1.TXT"), level("RC0.TXT"));
}

TEST_P(StartUp, RefusesABlockOfOneParagraphLess) {
    const int needed = paragraphs_needed(GetParam().command);
    ASSERT_GT(needed, 0);
    step("MEMPROBE.COM fit " + std::to_string(needed - 1) + " > NUL", "FIT.RC");
    step("CLS");
    runs("1", false);
    step("SCRSAVE.COM SCREEN.TXT");
    run();
    EXPECT_EQ(level("FIT.RC"), 0) << "the hole was not made";
    EXPECT_EQ(got("OUT1.TXT"), "");
    EXPECT_EQ(level("RC1.TXT"), GetParam().memory_exit);
    expect_refused_on(got("SCREEN.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Program, StartUp, ::testing::ValuesIn(memory_cases), support::CaseName());

}  // namespace
