// The simulated workstation on Linux, end to end through the DOS
// personality's INT 21h: the file named by NETSIM, its errors, the
// transaction that every shell request makes on it, and two runs at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dos_services.h"
#include "dos_codes.h"
#include "ending.h"
#include "netsim.h"
#include "support.h"
#include "workstation.h"
#include "workstation_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What a message begins with: the program's name (this test's, set in main).
const std::string told = "workstation_test: ";

// One request as a program makes it: buffers of its own addressed through
// data_segment and buffer_offset.
struct Program {
    uint8_t packet[16];
    uint8_t reply[130];
    uint8_t clock[7];

    // For functions that need no more than AH and AL: the other registers go in as zero.
    DosReply call(uint8_t ah, uint8_t al = 0) {
        DosRequest in{};
        in.ah = ah;
        in.al = al;
        DosReply out{};
        dos_int21(in, out);
        return out;
    }
    // Sends one E3h request with the packet at DS:SI and the reply buffer at ES:DI. The preset
    // matters because a reply buffer begins with its own length word, and because bytes that
    // nobody answers must come back as they were. The copies are not bounded here, so a request
    // may have at most 16 bytes and a preset at most 130.
    DosReply e3(const Bytes& request, const Bytes& preset) {
        std::copy(request.begin(), request.end(), packet);
        std::copy(preset.begin(), preset.end(), reply);
        DosRequest in{};
        in.ah = shell_packet_request;
        in.ds = in.es = data_segment();
        in.si = buffer_offset(packet, sizeof packet);
        in.di = buffer_offset(reply, sizeof reply);
        DosReply out{};
        dos_int21(in, out);
        return out;
    }
    // The answer is written to DS:DX, so callers look at clock and not at the returned registers.
    // A byte put in clock beforehand survives if nobody answers.
    DosReply server_clock() {
        DosRequest in{};
        in.ah = shell_server_clock;
        in.ds = data_segment();
        in.dx = buffer_offset(clock, sizeof clock);
        DosReply out{};
        dos_int21(in, out);
        return out;
    }
    // The packet opens with its length, low byte first, not counting the length word itself: the
    // function byte and six date and time bytes make 7. The reply carries no data, hence a length
    // of 0.
    DosReply set(uint8_t yy, uint8_t mo, uint8_t dd, uint8_t hh, uint8_t mi, uint8_t ss) {
        return e3({7, 0, set_server_date_time, yy, mo, dd, hh, mi, ss}, {0, 0});
    }
};

// Gives each test a folder of its own, so that a test can also check what a rewrite leaves beside
// the file. NETSIM is process-wide and outlives a test, so each test sets or unsets it before
// workstation_start.
class LinuxWorkstation : public ::testing::Test {
protected:
    void SetUp() override {
        dir = support::make_temp_dir();
        path = dir + "/ws.txt";
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // The order counts: the file must exist and NETSIM must name it before workstation_start,
    // which ends the process if it cannot open or parse the file.
    void start_with(const std::string& text) {
        support::write_file(path, text);
        setenv("NETSIM", path.c_str(), 1);
        workstation_start();
    }
    // Sorted because readdir gives names in no set order. Names that begin with a dot are skipped,
    // "." and ".." among them.
    std::vector<std::string> directory() const {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir, path;
    Program program;
};

TEST_F(LinuxWorkstation, WithoutFileDos500HostClockNoShell) {
    unsetenv("NETSIM");
    workstation_start();
    // AL holds the major version and AH the minor one, so 5.00 reads as 0005h.
    EXPECT_EQ(program.call(dos_get_version, version_flag_in_bh).ax, 0x0005);

    // The host clock runs on during the test. Taking the time on both sides of the two calls shows
    // whether the minute turned between them, which could change the hour or the date as well.
    time_t before = time(nullptr);
    DosReply date = program.call(dos_get_date);
    DosReply time_of_day = program.call(dos_get_time);
    time_t after = time(nullptr);
    std::tm t;
    localtime_r(&before, &t);
    if (before / 60 == after / 60) {  // the minute did not turn meanwhile
        EXPECT_EQ(date.cx, t.tm_year + 1900);
        EXPECT_EQ(date.dx, make_word(static_cast<uint8_t>(t.tm_mon + 1), static_cast<uint8_t>(t.tm_mday)));
        EXPECT_EQ(low_byte(date.ax), t.tm_wday);
        EXPECT_EQ(time_of_day.cx, make_word(static_cast<uint8_t>(t.tm_hour), static_cast<uint8_t>(t.tm_min)));
        // DL holds hundredths of a second, 0 to 99. The seconds in DH are not compared, since they
        // may move on within the minute.
        EXPECT_LT(low_byte(time_of_day.dx), 100);
    }

    DosReply o = program.e3({1, 0, bindery_access_level}, {5, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(o.ax, make_word(shell_packet_request, 0x00));
    // The length word 5 and the zeros are the preset itself: with no shell to answer, the buffer
    // must come back unchanged.
    EXPECT_EQ(Bytes(program.reply, program.reply + 7), (Bytes{5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(program.call(shell_connection, preferred_connection).ax, make_word(shell_connection, 0x00));
}

TEST_F(LinuxWorkstation, FileFreezesThePcClockAndSetsTheVersion) {
    start_with("dos_version = 6.22\npc_clock = 1995-03-14 09:05:09.37\n");
    // Minor 22 is 16h in AH and major 6 stays in AL, giving 1606h.
    EXPECT_EQ(program.call(dos_get_version, version_flag_in_bh).ax, 0x1606);
    DosReply date = program.call(dos_get_date);
    EXPECT_EQ(date.cx, 1995);
    // Month 3 in DH and day 14, which is 0Eh, in DL.
    EXPECT_EQ(date.dx, 0x030E);
    // Only AL is an answer, the day of the week counted from Sunday as 0, so 2 is Tuesday. AH
    // still holds the function number.
    EXPECT_EQ(date.ax, make_word(dos_get_date, 2));
    DosReply time_of_day = program.call(dos_get_time);
    EXPECT_EQ(time_of_day.cx, 0x0905);
    // 9 seconds in DH and 37 hundredths, 25h, in DL: the fraction in the file reaches the program.
    EXPECT_EQ(time_of_day.dx, 0x0925);
    // Date, time and version calls are not shell requests, so nothing is recorded and the text
    // stays as written.
    EXPECT_EQ(support::read_file(path), "dos_version = 6.22\npc_clock = 1995-03-14 09:05:09.37\n");
}

// A run as clockpush makes it, and the file that it leaves.
TEST_F(LinuxWorkstation, ShellRequestsAreAnsweredAndRecordedInTheFile) {
    // The comment, the blank line and the order of the keys are there to be kept: the rewrite may
    // change only the values it has to and add the lines that are missing.
    start_with("# FS1, two seconds behind\n"
               "pc_clock = 1995-03-14 09:05:09.00\n"
               "shell = loaded\n"
               "server_name = FS1\n"
               "connections_in_use = 5\n"
               "\n"
               "server_clock = 1995-03-14 09:05:07\n");
    DosReply o = program.e3({1, 0, bindery_access_level}, {5, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(o.ax, make_word(shell_packet_request, 0x00));
    // The first two bytes are the preset length. The five after it are the answer, where the same
    // call without a shell leaves zeros.
    EXPECT_EQ(Bytes(program.reply, program.reply + 7), (Bytes{5, 0, 0x11, 0, 0, 0, 1}));
    EXPECT_EQ(program.call(shell_connection, preferred_connection).ax, make_word(shell_connection, 0x01));
    Bytes info(130, 0);
    // The buffer's length word counts the data after it: 128 bytes and the 2 of the word fill the
    // 130.
    info[0] = 128;
    EXPECT_EQ(program.e3({1, 0, server_information}, info).ax, make_word(shell_packet_request, 0x00));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(program.reply) + 2), "FS1");
    // Two length bytes and a 48-byte name put these fields at offset 50. The last pair is
    // connections_in_use from the file, high byte first, so 5 reads as 0, 5.
    EXPECT_EQ(Bytes(program.reply + 50, program.reply + 56), (Bytes{3, 12, 0, 250, 0, 5}));
    program.server_clock();
    // Year without century, month, day, hour, minute, second, then the day of the week. The server
    // is still at second 7, two behind the PC.
    EXPECT_EQ(Bytes(program.clock, program.clock + 7), (Bytes{95, 3, 14, 9, 5, 7, 2}));
    EXPECT_EQ(program.e3({1, 0, console_privileges}, {0, 0}).ax, make_word(shell_packet_request, 0x00));
    EXPECT_EQ(program.set(95, 3, 14, 9, 5, 9).ax, make_word(shell_packet_request, 0x00));
    program.server_clock();
    // The second read must show the new time exactly. It can, because a file with a fixed pc_clock
    // leaves no time to pass between the set and the read.
    EXPECT_EQ(Bytes(program.clock, program.clock + 7), (Bytes{95, 3, 14, 9, 5, 9, 2}));

    // The request list follows the calls above in order, both clock reads included. server_clock
    // changes where it stood, while sets and last_set are added at the end. last_set holds the
    // whole packet in hexadecimal: year 95 is 5F and day 14 is 0E.
    EXPECT_EQ(support::read_file(path),
              "# FS1, two seconds behind\n"
              "pc_clock = 1995-03-14 09:05:09.00\n"
              "shell = loaded\n"
              "server_name = FS1\n"
              "connections_in_use = 5\n"
              "\n"
              "server_clock = 1995-03-14 09:05:09\n"
              "requests = E3:46 F0:01 E3:11 E7 E3:C8 E3:CA E7\n"  // appended by the first request
              "sets = 1\n"
              "last_set = 07 00 CA 5F 03 0E 09 05 09\n");
    // Nothing left beside it: the lock was the file's own.
    EXPECT_EQ(directory(), (std::vector<std::string>{"ws.txt"}));
}

// A name that leads to the file through a symlink: the file it leads to
// takes the requests and is replaced beside itself; the link stays a link.
TEST_F(LinuxWorkstation, OtherNamesOfTheFileLeadToItsRequests) {
    enum class Kind { symlink, relative_symlink, symlink_to_symlink };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"symlink", Kind::symlink},
        {"relative symlink from another folder", Kind::relative_symlink},
        {"symlink to a symlink", Kind::symlink_to_symlink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tree, so a link or a recorded request from the case
        // before cannot count in this one.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/real");
        std::filesystem::create_directories(dir + "/links");
        const std::string file = dir + "/real/ws.txt", name = dir + "/links/ws.txt";
        support::write_file(file, "shell = loaded\n");
        switch (c.kind) {
        case Kind::symlink: std::filesystem::create_symlink(file, name); break;
        // A relative target is resolved from the folder that holds the link, not from the current
        // one: from links, ../real/ws.txt is the file.
        case Kind::relative_symlink: std::filesystem::create_symlink("../real/ws.txt", name); break;
        case Kind::symlink_to_symlink:
            std::filesystem::create_symlink(file, dir + "/links/first");
            std::filesystem::create_symlink("first", name);
            break;
        }
        setenv("NETSIM", name.c_str(), 1);
        workstation_start();
        // Two requests, so that the second must find the file again through the link after the
        // first has replaced it.
        program.server_clock();
        program.call(shell_connection, preferred_connection);

        const std::string recorded = "shell = loaded\nrequests = E7 F0:01\n";
        EXPECT_EQ(support::read_file(file), recorded);
        EXPECT_EQ(support::read_file(name), recorded);
        struct stat link, after;
        // lstat looks at the link itself, where stat would follow it. Had the new file been
        // renamed over the name in NETSIM, a regular file would stand here and the target would
        // have missed the requests.
        ASSERT_EQ(lstat(name.c_str(), &link), 0);
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
        EXPECT_EQ(after.st_nlink, 1u);
        // Both folders are listed, since a leftover could lie beside the file or beside the link.
        std::vector<std::string> in_real, in_links;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/real"))
            in_real.push_back(e.path().filename());
        for (const auto& e : std::filesystem::directory_iterator(dir + "/links"))
            in_links.push_back(e.path().filename());
        std::sort(in_links.begin(), in_links.end());
        EXPECT_EQ(in_real, (std::vector<std::string>{"ws.txt"}));
        const std::vector<std::string> links =
            c.kind == Kind::symlink_to_symlink ? std::vector<std::string>{"first", "ws.txt"} : std::vector<std::string>{"ws.txt"};
        EXPECT_EQ(in_links, links);
    }
}

// Past what NETSIM.COM holds: the Linux side takes a file of up to 1 MiB.
TEST_F(LinuxWorkstation, AFilePastEightKilobytesTakesMoreRequests) {
    std::string listed;
    // 5000 entries of 3 bytes make 15000, and the other text brings the file to 15034 bytes, well
    // past 8192. The assertion below keeps the test meaningful if the count is changed.
    for (int i = 0; i < 5000; ++i) listed += " E7";
    const std::string text = "shell = loaded\nrequests =" + listed + "\n# after\n";
    ASSERT_GT(text.size(), 8192u);
    start_with(text);
    program.call(shell_connection, preferred_connection);
    // The new request joins the end of the existing list, and the comment after that line stays in
    // its place.
    EXPECT_EQ(support::read_file(path), "shell = loaded\nrequests =" + listed + " F0:01\n# after\n");
    EXPECT_EQ(directory(), (std::vector<std::string>{"ws.txt"}));
}

// A file of 1 MiB, the most a run starts on, takes the run's requests past
// that size, and they are all recorded; the next run is refused before it
// reads a thing, with what to do.
TEST_F(LinuxWorkstation, ARunRecordsAllItsRequestsAndTheNextIsRefusedPastOneMebibyte) {
    std::string text = "shell = loaded\nrequests = E7\n#";
    text += std::string((1 << 20) - text.size() - 1, '#') + "\n";
    ASSERT_EQ(text.size(), 1u << 20);
    start_with(text);
    for (int i = 0; i < 10; ++i) program.server_clock();
    EXPECT_EQ(program.set(95, 3, 14, 9, 5, 9).ax, make_word(shell_packet_request, 0x00));
    std::string after = support::read_file(path);
    EXPECT_GT(after.size(), 1u << 20);
    EXPECT_EQ(after.rfind("shell = loaded\nrequests = E7 E7 E7 E7 E7 E7 E7 E7 E7 E7 E7 E3:CA\n#", 0), 0u);
    EXPECT_NE(after.find("\nsets = 1\n"), std::string::npos);
    EXPECT_EXIT(workstation_start(), ::testing::ExitedWithCode(workstation_error_exit),
                ::testing::Eq(told + path + ": the workstation file is larger than 1 MiB (1048576 bytes): "
                                             "shorten its requests key, or remove that line\n"));
}

// What a run killed by SIGKILL left beside the file, its copy under the
// file's name, the copy mark and six letters or digits, goes at the next
// rewrite; nothing else beside it is touched.
TEST_F(LinuxWorkstation, ARewriteRemovesTheCopiesThatKilledRunsLeft) {
    const std::string copy = std::string("ws.txt") + workstation_copy_mark;
    const std::vector<std::string> leftovers = {copy + "AbC123", copy + "000000", copy + "zzzzzz"};
    const std::vector<std::string> kept = {
        copy + "AbC12",      copy + "AbC1234", copy + "AbC12.", copy + "AbC-12",
        "ws.txt.AbC123",     "other" + std::string(workstation_copy_mark) + "AbC123",
        "ws.txt.backup",
    };
    start_with("shell = loaded\n");
    for (const std::string& name : leftovers) support::write_file(dir + "/" + name, "shell = loaded\n");
    for (const std::string& name : kept) support::write_file(dir + "/" + name, "mine\n");
    std::filesystem::create_directory(dir + "/" + copy + "Folder");  // not a file
    program.server_clock();
    std::vector<std::string> expected = kept;
    expected.push_back(copy + "Folder");
    expected.push_back("ws.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(directory(), expected);
    for (const std::string& name : kept) EXPECT_EQ(support::read_file(dir + "/" + name), "mine\n") << name;
    EXPECT_EQ(support::read_file(path), "shell = loaded\nrequests = E7\n");
}

// The new file takes the old one's owner, group and mode: a run as root
// leaves a file of another user's that user's.
TEST_F(LinuxWorkstation, RewriteKeepsTheFileOwnerAndMode) {
    start_with("shell = loaded\n");
    // Only root can give a file away. Any other user hands it to itself, which chown permits, so
    // the test then checks the mode and an unchanged owner.
    const uid_t owner = geteuid() == 0 ? 65534 : geteuid();  // nobody, where the run may give it away
    const gid_t group = geteuid() == 0 ? 65534 : getegid();
    ASSERT_EQ(chown(path.c_str(), owner, group), 0);
    chmod(path.c_str(), 0640);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    program.server_clock();
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Without this check the others would prove nothing: a file written in place keeps its owner
    // and mode by itself.
    EXPECT_NE(st.st_ino, before.st_ino);  // a new file
    // The mask drops the file type bits and leaves the permissions with setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
}

// Every shell request reads the file afresh: what another run wrote counts.
TEST_F(LinuxWorkstation, CountsGoOnFromWhatTheFileHoldsNow) {
    start_with("shell = loaded\n");
    // Written after the start, as another run would do it. Counting from what was read at the
    // start would give sets = 1 and lose the E7; counting from the file gives 11 and keeps it.
    support::write_file(path, "shell = loaded\nsets = 10\nrequests = E7\n");
    program.set(95, 3, 14, 9, 5, 9);
    std::string text = support::read_file(path);
    EXPECT_NE(text.find("sets = 11\n"), std::string::npos) << text;
    EXPECT_NE(text.find("requests = E7 E3:CA\n"), std::string::npos) << text;
}

TEST_F(LinuxWorkstation, WithoutShellTheFileIsLeftAlone) {
    const std::string text = "shell = absent\nconnection_id = 4\n";
    start_with(text);
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    DosReply o = program.e3({1, 0, bindery_access_level}, {5, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(o.ax, make_word(shell_packet_request, 0x00));
    EXPECT_EQ(Bytes(program.reply, program.reply + 7), (Bytes{5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(program.call(shell_connection, preferred_connection).ax, make_word(shell_connection, 0x00));
    // A marker that the clock call must leave in place, as no shell is there to write an answer.
    program.clock[0] = 0xF6;
    program.server_clock();
    EXPECT_EQ(program.clock[0], 0xF6);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The same inode shows that the file was not replaced at all, which equal text alone would not
    // tell.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(support::read_file(path), text);
}

TEST_F(LinuxWorkstation, BadOrMissingFileEndsTheRunWithItsOwnCode) {
    struct Case {
        std::string text;  // empty: no file at all
        std::string message;
    };
    const Case cases[] = {
        {"", path + ": cannot open the workstation file: No such file or directory\n"},
        {"shell = loaded\nfoo = 1\n", path + ": line 2: unknown key 'foo'\n"},
        {"\n\n\nsets = many\n", path + ": line 4: 'sets' needs a number, decimal or 0x hexadecimal\n"},
        {std::string(8193, '\n') + "sets = 1\nsets = 2\n",
         path + ": line 8195: 'sets' given twice, first on line 8194\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        unlink(path.c_str());
        if (!c.text.empty()) support::write_file(path, c.text);
        setenv("NETSIM", path.c_str(), 1);
        EXPECT_EXIT(workstation_start(), ::testing::ExitedWithCode(workstation_error_exit),
                    ::testing::Eq(told + c.message));
    }
    // Set but empty: no name to show, so the variable is named.
    setenv("NETSIM", "", 1);
    EXPECT_EXIT(workstation_start(), ::testing::ExitedWithCode(workstation_error_exit),
                ::testing::Eq(told + "NETSIM is set but empty: set it to a workstation file's name, or unset it\n"));
}

// Only what a workstation file can be: a regular file (after symlinks) of one
// name and at most 1 MiB. Anything else is refused at once, before a byte is
// read (a FIFO would wait for a writer, a device would be read for ever).
TEST_F(LinuxWorkstation, OnlyARegularFileOfOneNameUpToOneMebibyteIsRead) {
    struct Case {
        const char* name;
        std::function<std::string()> make;  // the name to give NETSIM
        std::string message;                // after "NAME: "
    };
    const std::string largest(1 << 20, '#');
    const Case cases[] = {
        {"a folder", [&] { return dir; }, "the workstation file is a folder, not a regular file"},
        {"a FIFO", [&] { mkfifo(path.c_str(), 0600); return path; }, "the workstation file is a FIFO, not a regular file"},
        {"a device", [] { return std::string("/dev/zero"); }, "the workstation file is a device, not a regular file"},
        {"a symlink to a device", [&] { std::filesystem::create_symlink("/dev/null", path); return path; },
         "the workstation file is a device, not a regular file"},
        {"one byte past 1 MiB", [&] { support::write_file(path, largest + "\n"); return path; },
         "the workstation file is larger than 1 MiB (1048576 bytes): shorten its requests key, or remove that line"},
        {"two names", [&] {
             support::write_file(path, "shell = loaded\n");
             link(path.c_str(), (dir + "/other").c_str());
             return path;
         }, "the workstation file has 2 names (hard links); a rewrite could serve only one of them"},
        {"three names, through a symlink", [&] {
             support::write_file(path, "shell = loaded\n");
             link(path.c_str(), (dir + "/second").c_str());
             link(path.c_str(), (dir + "/third").c_str());
             std::filesystem::create_symlink(path, dir + "/named");
             return dir + "/named";
         }, "the workstation file has 3 names (hard links); a rewrite could serve only one of them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string name = c.make();
        setenv("NETSIM", name.c_str(), 1);
        EXPECT_EXIT(workstation_start(), ::testing::ExitedWithCode(workstation_error_exit),
                    ::testing::Eq(told + name + ": " + c.message + "\n"));
    }

    // Exactly 1 MiB is still a workstation file.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    start_with(largest);
    EXPECT_EQ(program.call(dos_get_version).ax, make_word(0, 5));
}

// A name holding control bytes is shown with them escaped, on one line, so
// that the message cannot act on the terminal it goes to (DEL among them).
// A UTF-8 character stays whole where the locale is UTF-8; elsewhere, as on
// an 8-bit terminal, its bytes are escaped too (U+011B ends in 9Bh, CSI).
// Bytes that are no character (an overlong 9Bh, a surrogate) are escaped
// in either.
TEST_F(LinuxWorkstation, NameInAMessageShowsItsControlBytesEscaped) {
    const std::string no_characters = "\xE0\x82\x9B\xED\xA0\x80\xF0\x80\x9B\x80\xF4\x90\x80\x80\xE2\x82\xAC";
    const std::string no_characters_escaped =
        "\\xE0\\x82\\x9B\\xED\\xA0\\x80\\xF0\\x80\\x9B\\x80\\xF4\\x90\\x80\\x80";
    const std::string name = dir + "/ws\x1B]2;PWNED\x07\nx\x7F\x9B\xC2\x9B.txt\xC3\xA9\xC4\x9B" + no_characters;
    const struct {
        const char* locale;
        std::string shown;
    } cases[] = {
        {"C.UTF-8", dir + "/ws\\x1B]2;PWNED\\x07\\x0Ax\\x7F\\x9B\\xC2\\x9B.txt\xC3\xA9\xC4\x9B" + no_characters_escaped + "\xE2\x82\xAC"},
        {"C", dir + "/ws\\x1B]2;PWNED\\x07\\x0Ax\\x7F\\x9B\\xC2\\x9B.txt\\xC3\\xA9\\xC4\\x9B" + no_characters_escaped + "\\xE2\\x82\\xAC"},
    };
    setenv("NETSIM", name.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EXIT(workstation_start(), ::testing::ExitedWithCode(workstation_error_exit),
                    ::testing::Eq(told + c.shown + ": cannot open the workstation file: No such file or directory\n"));
    }
    unsetenv("LC_ALL");
}

TEST_F(LinuxWorkstation, FileSpoiledDuringTheRunEndsItAtTheNextShellRequest) {
    start_with("shell = loaded\n");
    support::write_file(path, "shell = loaded\nshell = absent\n");
    EXPECT_EXIT(program.server_clock(), ::testing::ExitedWithCode(workstation_error_exit),
                ::testing::Eq(told + path + ": line 2: 'shell' given twice, first on line 1\n"));
}

// Two runs hammer one file while a third reads it: every read parses, the
// sets and the listed requests agree, and in the end every request counts.
TEST_F(LinuxWorkstation, TwoRunsAtOnceNeverTearTheFileAndTheirCountsAddUp) {
    constexpr int rounds = 150;
    // Started once, before the forks, so that each child begins with the same state and from then
    // on shares nothing but the file.
    start_with("# shared by two runs\nshell = loaded\nserver_clock = 1995-03-14 09:05:07\n");

    // One round is three requests: a set, a clock read and a connection call. The clock read is
    // not compared, because the other run may have set the clock in between.
    auto writer = [&](uint8_t second) {
        Program p;
        for (int i = 0; i < rounds; ++i) {
            p.set(95, 3, 14, 9, 5, second);
            p.server_clock();
            if (p.call(shell_connection, preferred_connection).ax != make_word(shell_connection, 0x01)) return 1;
        }
        return 0;
    };
    std::vector<pid_t> writers;
    // The second that a run sets marks it, so the final server_clock tells which run came last.
    for (uint8_t second : {11, 22}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child here. Returning would carry on with the test in the child, down to
        // TearDown, which removes the folder the other processes still use.
        if (pid == 0) _exit(writer(second));
        writers.push_back(pid);
    }

    pid_t reader = fork();
    ASSERT_GE(pid_t(reader), 0);
    if (reader == 0) {
        auto ws = std::make_unique<Workstation>();
        // Bounded by time, not by reads: a loaded machine slows the writers.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            // The reader reads while the writers replace the file, so it must get either the old
            // text whole or the new one.
            std::string text = support::read_file(path);
            NetsimError error;
            if (!netsim_parse(text.data(), static_cast<uint16_t>(text.size()), *ws, error)) _exit(2);
            // A set is listed and counted in one rewrite, so the two must agree in whatever state
            // is read. With sets at 10 the list holds 26 to 30 requests: 30 when both runs have
            // finished their rounds, 4 fewer when each has still to send two.
            uint32_t listed_sets = 0;
            for (uint32_t i = 0; i < ws->request_count; ++i) listed_sets += ws->requests[i] == request_set_clock;
            // Each run lists its set, then E7 and F0:01: at most two of those behind.
            if (listed_sets != ws->sets || ws->request_count > 3 * ws->sets ||
                ws->request_count + 4 < 3 * ws->sets)
                _exit(3);
            // 300 sets is the final count, and it stays in the file, so a reader that comes late
            // still sees it. The last E7 and F0:01 may be missing here; the parent counts them
            // once the writers have ended.
            if (ws->sets == 2 * rounds) _exit(0);
        }
        _exit(4);
    }

    for (pid_t pid : writers) {
        // A writer ends with 1 if a connection call was not answered as with a loaded shell. A
        // death by signal fails the check too.
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: a torn file, 3: counts that disagree, 4: never complete";

    // Read after all three children have ended, so the counts are final.
    std::string text = support::read_file(path);
    auto ws = std::make_unique<Workstation>();
    NetsimError error;
    ASSERT_TRUE(netsim_parse(text.data(), static_cast<uint16_t>(text.size()), *ws, error)) << error.what;
    EXPECT_EQ(ws->sets, 2u * rounds);
    // Two runs of 150 rounds with three requests each make 900. A lost update, where one run
    // writes over what the other has just recorded, would leave fewer.
    EXPECT_EQ(ws->request_count, 6u * rounds);
    // rfind from position 0 asks whether the text starts with this. The prefix stops before the
    // seconds, because either run may have been the last to set them.
    EXPECT_EQ(text.rfind("# shared by two runs\nshell = loaded\nserver_clock = 1995-03-14 09:05:", 0), 0u);
    EXPECT_TRUE(ws->server_clock.second == 11 || ws->server_clock.second == 22);
    EXPECT_EQ(directory(), (std::vector<std::string>{"ws.txt"}));
}

}  // namespace

int main(int argc, char** argv) {
    program_name = "workstation_test";
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
