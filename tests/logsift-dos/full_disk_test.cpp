// LOGSIFT.COM redirected onto a floppy that fills up during the run: the
// write that the disk takes short ends the run with ERRORLEVEL 1, and the
// file holds the output up to where the disk was full. (The line on
// standard error cannot be caught: DOSBox's > takes standard output only;
// the unit tests check it.)
#include <gtest/gtest.h>

#include <string>

#include "dos_test.h"
#include "fixtures.h"
#include "support.h"

namespace {

// The fill leaves two clusters of the floppy free.
constexpr long room = 2 * 1024;

class FullDisk : public support::DosTest {
protected:
    FullDisk() : DosTest(DOS_BIN_DIR, {"LOGSIFT.COM", "NETSIM.COM"}) {}
};

TEST_F(FullDisk, TheRunEndsWithErrorlevel1AndTheFileHoldsWhatFitted) {
    constexpr int entries = 100;  // about 9 KB of output: far more than the room left
    std::string log, shown = fixtures::header();
    for (int i = 0; i < entries; ++i) {
        std::string before = "3-14-95 9:05:07 am:    SERVER-3.12-" + std::to_string(i);
        const std::string change = "1.1.110 Network time was changed by SUPERVISOR";
        log += before + "\r\n" + change + "\r\n";
        shown += before + "\n" + change + "\n\n";
    }
    shown += fixtures::summary(entries);
    put("SYS$LOG.ERR", log);
    put("WS.NET", fixtures::workstation());

    step("NETSIM.COM WS.NET > NUL");
    if (!full_floppy(room)) return;
    step("LOGSIFT.COM > A:\\OUT.TXT", "RC.TXT");
    step("COPY A:\\OUT.TXT C:\\GOT.TXT > NUL");
    step("NETSIM.COM /U > NUL");
    run(120, 4 * 1024 * 1024);

    EXPECT_EQ(level("RC.TXT"), 1);
    std::string expected;  // DOS's line ends
    for (char c : shown) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string written = got("GOT.TXT");
    EXPECT_FALSE(written.empty());
    EXPECT_LE(written.size(), static_cast<size_t>(room));
    EXPECT_EQ(written, expected.substr(0, written.size())) << "the output up to the full disk, unchanged";
}

}  // namespace
