// The Linux DOS personality answers as DOS would: DOS error codes for POSIX
// failures, names opened whatever their case, device information by the
// kind of file, reads, the key read.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dos_services.h"
#include "dos_codes.h"
#include "host/buffers.h"
#include "personality.h"
#include "support.h"

namespace {

DosReply call(DosRequest in) {
    DosReply out;
    dos_int21(in, out);
    return out;
}

DosReply open_file(const std::string& name) {
    DosRequest in{};
    in.ah = dos_open;
    in.ds = data_segment();
    in.dx = buffer_offset(name.c_str(), static_cast<uint16_t>(name.size() + 1));
    return call(in);
}

void close_file(uint16_t handle) {
    DosRequest in{};
    in.ah = dos_close;
    in.bx = handle;
    call(in);
}

uint16_t device_information(uint16_t handle) {
    DosRequest in{};
    in.ah = dos_ioctl;
    in.al = ioctl_get_device_info;
    in.bx = handle;
    DosReply out = call(in);
    EXPECT_EQ(out.carry, 0);
    return out.dx;
}

struct OpenCase {
    const char* what;
    std::string (*prepare)(const std::string& dir);  // returns the name to open
    uint16_t code;                                   // 0: opens
};

const OpenCase open_cases[] = {
    {"existing file", [](const std::string& d) { std::fclose(std::fopen((d + "/F").c_str(), "w")); return d + "/F"; }, 0},
    {"missing file", [](const std::string& d) { return d + "/NONE"; }, dos_file_not_found},
    {"missing directory", [](const std::string& d) { return d + "/NODIR/F"; }, dos_file_not_found},
    {"file used as directory", [](const std::string& d) { std::fclose(std::fopen((d + "/G").c_str(), "w")); return d + "/G/F"; }, dos_path_not_found},
    {"directory", [](const std::string& d) { std::system(("mkdir " + d + "/SUB").c_str()); return d + "/SUB"; }, dos_access_denied},
};

TEST(LinuxPersonality, OpenAnswersWithDosCodes) {
    std::string dir = support::make_temp_dir();
    for (const auto& c : open_cases) {
        SCOPED_TRACE(c.what);
        DosReply out = open_file(c.prepare(dir));
        if (c.code == 0) {
            EXPECT_EQ(out.carry, 0);
            EXPECT_GE(out.ax, 5);  // 0 to 4 are DOS's own handles
            close_file(out.ax);
        } else {
            EXPECT_EQ(out.carry, 1);
            EXPECT_EQ(out.ax, c.code);
            DosRequest in{};
            in.ah = dos_extended_error;
            EXPECT_EQ(call(in).ax, c.code) << "extended error";
        }
    }
}

std::string read_all(uint16_t handle) {
    std::string got;
    char buffer[64];
    for (;;) {
        DosRequest in{};
        in.ah = dos_read;
        in.bx = handle;
        in.cx = sizeof buffer;
        in.ds = data_segment();
        in.dx = buffer_offset(buffer, sizeof buffer);
        DosReply out = call(in);
        if (out.carry || out.ax == 0) return got;
        got.append(buffer, out.ax);
    }
}

// A name with no exact match opens the entry that matches it without case
// in the name's own directory, the first in byte order; an exact match
// comes first. Each file holds its own name, to tell which one opened.
TEST(LinuxPersonality, OpenMatchesANameWithoutCase) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // made in the folder, SUB/ a folder of it
        std::string name;                // opened, relative to the folder
        std::string opens;               // the file that opens; empty: refused
        uint16_t code;                   // the error when refused
    };
    const Case cases[] = {
        {"copied in lower case", {"sys$log.err"}, "SYS$LOG.ERR", "sys$log.err", 0},
        {"mixed case asked", {"SYS$LOG.ERR"}, "Sys$Log.Err", "SYS$LOG.ERR", 0},
        {"several: the first in byte order", {"sys$log.err", "Sys$log.err", "SYS$log.err"}, "SYS$LOG.ERR",
         "SYS$log.err", 0},
        {"the exact name before an earlier one", {"SYS$LOG.ERR", "sys$log.err"}, "sys$log.err", "sys$log.err", 0},
        {"in the name's directory", {"SUB/sys$log.err"}, "SUB/SYS$LOG.ERR", "SUB/sys$log.err", 0},
        {"only in a folder below", {"SUB/sys$log.err"}, "SYS$LOG.ERR", "", dos_file_not_found},
        {"only in the folder above", {"sys$log.err", "SUB/OTHER"}, "SUB/SYS$LOG.ERR", "", dos_file_not_found},
        {"the directory part is not matched", {"SUB/sys$log.err"}, "sub/SYS$LOG.ERR", "", dos_file_not_found},
        {"more than case differs", {"sys$log.er"}, "SYS$LOG.ERR", "", dos_file_not_found},
        {"a directory matched", {"SUB/F"}, "sub", "", dos_access_denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = support::make_temp_dir();
        for (const std::string& file : c.files) {
            if (file.find('/') != std::string::npos) mkdir((dir + "/" + file.substr(0, file.find('/'))).c_str(), 0755);
            FILE* f = std::fopen((dir + "/" + file).c_str(), "w");
            std::fputs(file.c_str(), f);
            std::fclose(f);
        }
        DosReply out = open_file(dir + "/" + c.name);
        if (c.opens.empty()) {
            EXPECT_EQ(out.carry, 1);
            EXPECT_EQ(out.ax, c.code);
        } else {
            ASSERT_EQ(out.carry, 0) << "error " << out.ax;
            EXPECT_EQ(read_all(out.ax), c.opens);
            close_file(out.ax);
        }
        }
}

// A bare name, as the programs give it, in the current directory.
TEST(LinuxPersonality, OpenMatchesABareNameWithoutCase) {
    std::string dir = support::make_temp_dir();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    FILE* f = std::fopen((dir + "/sys$log.err").c_str(), "w");
    std::fputs("log", f);
    std::fclose(f);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    DosReply out = open_file("SYS$LOG.ERR");
    DosReply none = open_file("SYS$LOG.ER");
    EXPECT_EQ(chdir(here), 0);
    ASSERT_EQ(out.carry, 0) << "error " << out.ax;
    EXPECT_EQ(read_all(out.ax), "log");
    close_file(out.ax);
    EXPECT_EQ(none.carry, 1);
    EXPECT_EQ(none.ax, dos_file_not_found);
}

TEST(LinuxPersonality, ReadsInBlocksUntilTheEnd) {
    std::string dir = support::make_temp_dir();
    std::string name = dir + "/DATA";
    FILE* f = std::fopen(name.c_str(), "w");
    std::fputs("0123456789", f);
    std::fclose(f);
    DosReply opened = open_file(name);
    ASSERT_EQ(opened.carry, 0);
    char buffer[8];
    std::string got;
    for (int reads = 0; reads < 3; ++reads) {
        DosRequest in{};
        in.ah = dos_read;
        in.bx = opened.ax;
        in.cx = sizeof buffer;
        in.ds = data_segment();
        in.dx = buffer_offset(buffer, sizeof buffer);
        DosReply out = call(in);
        ASSERT_EQ(out.carry, 0);
        got.append(buffer, out.ax);
        if (reads == 2) EXPECT_EQ(out.ax, 0) << "nothing left at the end";
    }
    EXPECT_EQ(got, "0123456789");
    close_file(opened.ax);
}

TEST(LinuxPersonality, DeviceInformationByKindOfFile) {
    std::string dir = support::make_temp_dir();
    std::fclose(std::fopen((dir + "/F").c_str(), "w"));
    // The words as DOS gives them, written out rather than composed from
    // the bits as the personality composes them: so a wrong bit shows.
    struct Case {
        const char* path;
        uint16_t info;
    } cases[] = {
        {"/dev/null", 0x8084},  // the NUL device
        {"/dev/zero", 0x80C0},  // a device, not the console
    };
    for (const auto& c : cases) {
        DosReply out = open_file(c.path);
        ASSERT_EQ(out.carry, 0) << c.path;
        EXPECT_EQ(device_information(out.ax), c.info) << c.path;
        close_file(out.ax);
    }
    DosReply out = open_file(dir + "/F");
    EXPECT_EQ(device_information(out.ax) & device_is_character, 0) << "a disk file";
    close_file(out.ax);
}

TEST(LinuxPersonality, KeyReadTakesOneByteAndGivesCtrlZAtTheEnd) {
    int saved = dup(0);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    ASSERT_EQ(write(pipe_fds[1], " x", 2), 2);
    close(pipe_fds[1]);
    dup2(pipe_fds[0], 0);
    DosRequest in{};
    in.ah = dos_read_key;
    EXPECT_EQ(low_byte(call(in).ax), ' ');
    EXPECT_EQ(low_byte(call(in).ax), 'x');
    EXPECT_EQ(low_byte(call(in).ax), end_of_file_mark);
    dup2(saved, 0);
    close(saved);
    close(pipe_fds[0]);
}

// Lost standard output, in a child process per case (a loss stays for the
// rest of the process): what write (40h) and commit (68h) requests on handle
// 1 answer, and what the exit (4Ch) tells. A check that fails in the child
// says so on standard error and exits with 99.
namespace lost {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "FAILED: %s\n", what);
    std::fflush(stderr);
    _exit(99);
}

enum class Sink { full, failing, reader_gone };

// Standard output becomes the sink, and the process starts as the programs
// do, SIGPIPE at its default as a shell leaves it, or ignored by the parent.
void send_output_to(Sink sink, bool sigpipe_ignored = false) {
    std::signal(SIGPIPE, sigpipe_ignored ? SIG_IGN : SIG_DFL);
    start_standard_output();
    int fd = -1;
    if (sink == Sink::full) fd = open("/dev/full", O_WRONLY);
    if (sink == Sink::failing) fd = open("/dev/null", O_RDONLY);  // takes no writes: EBADF
    if (sink == Sink::reader_gone) {
        int fds[2];
        require(pipe(fds) == 0, "pipe");
        close(fds[0]);
        fd = fds[1];
    }
    require(fd >= 0 && dup2(fd, 1) == 1, "standard output redirected");
}

DosReply write_out(uint16_t count) {
    static char block[4096];
    DosRequest in{};
    in.ah = dos_write;
    in.bx = standard_output;
    in.cx = count;
    in.ds = data_segment();
    in.dx = buffer_offset(block, count);
    return call(in);
}

// Writes blocks until one is not taken whole: the one whose flush met the loss.
DosReply write_until_lost() {
    for (int writes = 0; writes < 40; ++writes) {  // 64 KiB fill the buffer
        DosReply out = write_out(4096);
        if (out.carry || out.ax != 4096) return out;
        require(take_critical_error() == 0, "no critical error while the bytes are taken");
    }
    require(false, "no write met the loss in 40 requests");
    return {};
}

DosReply commit() {
    DosRequest in{};
    in.ah = dos_commit_file;
    in.bx = standard_output;
    return call(in);
}

[[noreturn]] void exit_with(uint8_t code) {
    DosRequest in{};
    in.ah = dos_exit;
    in.al = code;
    call(in);
    _exit(98);  // 4Ch came back
}

}  // namespace lost

TEST(LostStandardOutput, AFullDeviceIsAFullDisk) {
    EXPECT_EXIT(
        {
            lost::send_output_to(lost::Sink::full);
            DosReply out = lost::write_until_lost();
            lost::require(out.carry == 0 && out.ax < 4096, "the write that meets it takes fewer bytes");
            out = lost::write_out(100);
            lost::require(out.carry == 0 && out.ax == 0, "every later write takes none");
            out = lost::commit();
            lost::require(out.carry == 1 && out.ax == dos_disk_full, "the commit fails with disk full");
            lost::require(take_critical_error() == 0, "no critical error");
            lost::exit_with(3);  // the program was told at the commit: nothing more
        },
        ::testing::ExitedWithCode(3), "^$");
}

TEST(LostStandardOutput, AFailingDeviceIsAWriteFault) {
    EXPECT_EXIT(
        {
            lost::send_output_to(lost::Sink::failing);
            DosReply out = lost::write_until_lost();
            lost::require(out.carry == 1 && out.ax == dos_fail_on_critical_error, "the write fails under INT 24h");
            lost::require(take_critical_error() == (critical_error_struck | critical_write_fault), "a write fault");
            out = lost::commit();
            lost::require(out.carry == 1 && out.ax == dos_fail_on_critical_error, "the commit fails under INT 24h");
            lost::require(take_critical_error() == (critical_error_struck | critical_write_fault), "a write fault at the commit");
            lost::exit_with(3);
        },
        ::testing::ExitedWithCode(3), "^$");
}

TEST(LostStandardOutput, CommitWritesOutWhatWaits) {
    EXPECT_EXIT(
        {
            int fds[2];
            lost::require(pipe2(fds, O_NONBLOCK) == 0 && dup2(fds[1], 1) == 1, "a pipe read back");
            lost::require(lost::write_out(10).ax == 10, "the bytes taken");
            DosReply out = lost::commit();
            lost::require(out.carry == 0, "the commit succeeds");
            char got[16];
            lost::require(read(fds[0], got, sizeof got) == 10, "the bytes are in the pipe after the commit");
            lost::exit_with(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// A reader gone ends the process as SIGPIPE does, at the write or commit
// request that meets it, whatever the process itself does with SIGPIPE.
TEST(LostStandardOutput, AReaderGoneMetByARequestEndsAsSigpipe) {
    EXPECT_EXIT(
        {
            lost::send_output_to(lost::Sink::reader_gone);
            lost::write_until_lost();
        },
        ::testing::KilledBySignal(SIGPIPE), "^$");
    EXPECT_EXIT(
        {
            lost::send_output_to(lost::Sink::reader_gone);
            lost::write_out(10);
            lost::commit();
        },
        ::testing::KilledBySignal(SIGPIPE), "^$");
}

// A parent that ignored SIGPIPE (`trap '' PIPE`) keeps it ignored: a reader
// gone is then a device that failed, a write fault at the write and at the
// commit request, and the run goes on to its own end.
TEST(LostStandardOutput, AReaderGoneWhereTheParentIgnoredSigpipeIsAWriteFault) {
    EXPECT_EXIT(
        {
            lost::send_output_to(lost::Sink::reader_gone, true);
            const uint16_t write_fault = critical_error_struck | critical_write_fault;
            DosReply out = lost::write_until_lost();
            lost::require(out.carry == 1 && out.ax == dos_fail_on_critical_error, "the write fails under INT 24h");
            lost::require(take_critical_error() == write_fault, "a write fault");
            out = lost::commit();
            lost::require(out.carry == 1 && out.ax == dos_fail_on_critical_error, "the commit fails under INT 24h");
            lost::require(take_critical_error() == write_fault, "a write fault at the commit");
            lost::exit_with(3);
        },
        ::testing::ExitedWithCode(3), "^$");
}

// Lost outside any request (before standard error, a key read, the exit)
// and never answered by one, as by a program that leaves its output to the
// system: the exit keeps the code and tells the loss as logsift tells it;
// a reader gone is not told, and the writes after it go quietly, unless the
// parent ignored SIGPIPE. A write after the loss that answers it (a short
// count, a failure) has told the program, which tells it itself: the exit
// says nothing more.
TEST(LostStandardOutput, TheExitTellsALossThatNoRequestAnswered) {
    struct Case {
        const char* what;
        lost::Sink sink;
        bool sigpipe_ignored;
        bool write_after;   // a write request after the loss
        const char* told;  // standard error, as a pattern
    } cases[] = {
        {"full", lost::Sink::full, false, false, "^x\nstandard output: disk full \\(error 61\\)\n$"},
        {"failing", lost::Sink::failing, false, false, "^x\nstandard output: write fault \\(error 25\\)\n$"},
        {"reader gone", lost::Sink::reader_gone, false, true, "^x\n$"},
        {"reader gone, SIGPIPE ignored by the parent", lost::Sink::reader_gone, true, false,
         "^x\nstandard output: write fault \\(error 25\\)\n$"},
        {"full, a write after it", lost::Sink::full, false, true, "^x\n$"},
        {"failing, a write after it", lost::Sink::failing, false, true, "^x\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        static Case now;
        now = c;
        EXPECT_EXIT(
            {
                lost::send_output_to(now.sink, now.sigpipe_ignored);
                lost::write_out(10);
                static const char line[] = "x\n";
                DosRequest in{};
                in.ah = dos_write;
                in.bx = standard_error;  // standard output is written out first
                in.cx = 2;
                in.ds = data_segment();
                in.dx = buffer_offset(line, 2);
                call(in);
                if (now.write_after) {
                    DosReply out = lost::write_out(10);
                    if (now.sink == lost::Sink::reader_gone)
                        lost::require(out.carry == 0 && out.ax == 10, "a write after a reader gone goes quietly");
                    else
                        lost::require(out.carry == 1 || out.ax < 10, "a write after the loss answers it");
                }
                take_critical_error();
                lost::exit_with(2);
            },
            ::testing::ExitedWithCode(2), c.told);
    }
}

TEST(LinuxPersonality, UnknownFunctionAnswersAlZero) {
    DosRequest in{};
    in.ah = shell_packet_request;  // no shell in an unset workstation
    in.al = 0x77;
    in.bx = 0x1234;
    unsetenv("NETSIM");
    DosReply out = call(in);
    EXPECT_EQ(low_byte(out.ax), 0);
    EXPECT_EQ(out.bx, 0x1234);
}

TEST(HostBuffers, RangesResolveInsideAndDropWhenReused) {
    char a[10], b[20];
    uint16_t at_a = host_buffer_offset(a, sizeof a);
    uint16_t at_b = host_buffer_offset(b, sizeof b);
    EXPECT_EQ(host_buffer(host_data_segment, at_a + 3, 7), reinterpret_cast<uint8_t*>(a + 3));
    EXPECT_EQ(host_buffer(host_data_segment, at_a + 3, 8), nullptr) << "past the end of a";
    EXPECT_EQ(host_buffer(host_data_segment, at_b, 20), reinterpret_cast<uint8_t*>(b));
    EXPECT_EQ(host_buffer(0x2000, at_b, 1), nullptr) << "another segment";
    // Going round the pretend segment again gives the offsets to the new
    // buffer, never to the old ones.
    char c[0xFF00];
    host_buffer_offset(c, sizeof c);
    EXPECT_EQ(host_buffer(host_data_segment, at_a, 1), reinterpret_cast<uint8_t*>(c) + (at_a - 0x100));
    EXPECT_EQ(host_buffer(host_data_segment, at_b, 1), reinterpret_cast<uint8_t*>(c) + (at_b - 0x100));
}

}  // namespace
