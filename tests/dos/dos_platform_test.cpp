// The DOS platform itself, run in DOSBox: start-up and command tail, the
// interrupt call and its reply, the exit code, BIOS screen calls, and the
// interrupt vectors given back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dos_test.h"
#include "support.h"

namespace {

class DosPlatform : public support::DosTest {
protected:
    DosPlatform() : DosTest(DOS_BIN_DIR, {"PROBE.COM", "SCRSAVE.COM"}) {}
};

TEST_F(DosPlatform, StartsAnswersCriticalErrorsAndEndsWithCode) {
    step("PROBE.COM /x \"a b\" vectors critical > OUT1.TXT", "RC1.TXT");
    step("PROBE.COM > OUT2.TXT", "RC2.TXT");
    run();

    std::string out = support::read_file(dir + "/OUT1.TXT");
    EXPECT_NE(out.find("tail [ /x \"a b\" vectors critical]\r\n"), std::string::npos) << out;
    // The handler fails the request (AL 3) and notes a device not ready
    // (8000h device, 0100h struck, code 2) once.
    EXPECT_NE(out.find("critical answer 3 kind 33026 then 0\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("screen 25 80\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("vectors ok\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\ndate "), std::string::npos) << out;
    EXPECT_EQ(level("RC1.TXT"), 7);
    EXPECT_NE(support::read_file(dir + "/OUT2.TXT").find("tail []\r\n"), std::string::npos);
    EXPECT_EQ(level("RC2.TXT"), 7);
}

TEST_F(DosPlatform, ScrollsTheScreenAndReadsItBack) {
    support::run_dosbox(dir, {"CLS", "PROBE.COM scroll > NUL", "SCRSAVE.COM SCREEN.TXT"});
    std::string screen = support::read_file(dir + "/SCREEN.TXT");
    std::vector<std::string> rows;
    size_t at = 0;
    for (size_t end; (end = screen.find("\r\n", at)) != std::string::npos; at = end + 2)
        rows.push_back(screen.substr(at, end - at));
    ASSERT_EQ(rows.size(), 26u);
    // Rows 0 to 23 moved up by one and a blank row came in at 23; row 24 stayed.
    EXPECT_EQ(rows[0][0], 'B');
    EXPECT_EQ(rows[22][0], 'X');
    EXPECT_EQ(rows[23], std::string(80, ' '));
    EXPECT_EQ(rows[24][0], 'Y');
    EXPECT_EQ(rows[25], "cursor 3 5");
}

}  // namespace
