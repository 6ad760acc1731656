// LOGSIFT.COM redirected onto a floppy that fills up during the run: the
// write that the disk takes short ends the run with ERRORLEVEL 1, and the
// file holds the output up to where the disk was full. (The line on
// standard error cannot be caught: DOSBox's > takes standard output only;
// the unit tests check it.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "dos_test.h"
#include "fixtures.h"
#include "support.h"

namespace {

// dosfstools' mkfs.fat, which is often outside an ordinary user's PATH.
std::string find_mkfs_fat() {
    for (const char* path : {"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat", "/usr/bin/mkfs.fat"})
        if (access(path, X_OK) == 0) return path;
    return std::system("command -v mkfs.fat >/dev/null 2>&1") == 0 ? "mkfs.fat" : "";
}

// A 360 KB floppy holds 354 clusters of 1,024 bytes; the fill leaves two.
constexpr size_t floppy_room = 354 * 1024;
constexpr size_t fill_size = floppy_room - 2 * 1024;

class FullDisk : public support::DosTest {
protected:
    FullDisk() : DosTest(DOS_BIN_DIR, {"LOGSIFT.COM", "NETSIM.COM"}) {}
};

TEST_F(FullDisk, TheRunEndsWithErrorlevel1AndTheFileHoldsWhatFitted) {
    std::string mkfs = find_mkfs_fat();
    if (mkfs.empty()) {
        if (support::in_ci()) FAIL() << "mkfs.fat (dosfstools) is missing";
        GTEST_SKIP() << "mkfs.fat (dosfstools) is not installed";
    }
    ASSERT_EQ(std::system((mkfs + " -C '" + dir + "/FLOPPY.IMG' 360 >/dev/null").c_str()), 0);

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
    put("FILL.BIN", std::string(fill_size, 'f'));
    put("WS.NET", fixtures::workstation());

    step("NETSIM.COM WS.NET > NUL");
    step("IMGMOUNT A C:\\FLOPPY.IMG -t floppy > NUL");
    step("COPY FILL.BIN A:\\ > NUL");
    step("LOGSIFT.COM > A:\\OUT.TXT", "RC.TXT");
    step("COPY A:\\OUT.TXT C:\\GOT.TXT > NUL");
    step("NETSIM.COM /U > NUL");

    // A run that goes on writing into a full image has made DOSBox grow the
    // image without end: a limit on the size of every file it writes stops that.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 4 * 1024 * 1024;
    if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < limited.rlim_cur) limited.rlim_cur = saved.rlim_cur;
    setrlimit(RLIMIT_FSIZE, &limited);
    try {
        run(120);
    } catch (...) {
        setrlimit(RLIMIT_FSIZE, &saved);
        throw;
    }
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(level("RC.TXT"), 1);
    std::string expected;  // DOS's line ends
    for (char c : shown) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string written = got("GOT.TXT");
    EXPECT_FALSE(written.empty());
    EXPECT_LE(written.size(), floppy_room - fill_size);
    EXPECT_EQ(written, expected.substr(0, written.size())) << "the output up to the full disk, unchanged";
}

}  // namespace
