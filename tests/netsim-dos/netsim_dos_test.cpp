// NETSIM.COM in DOSBox: loading a workstation file and staying resident,
// answering INT 21h from it (seen by NSPROBE), /D against what the Linux
// simulator writes for the same file and the same requests, replacing the
// state, unloading (what stays holds no handle, what goes leaves nothing
// behind), and the files and situations it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "dos_test.h"
#include "support.h"

namespace {

// The PC and FS1 frozen, the PC two seconds ahead.
const std::string ws1 =
    "# FS1, frozen\n"
    "dos_version = 6.20\n"
    "pc_clock = 1995-03-14 09:05:09.00\n"
    "shell = loaded\n"
    "server_name = FS1\n"
    "server_clock = 1995-03-14 09:05:07\n";

// Written on DOS: CR LF, and the Ctrl-Z that COPY /A leaves at the end. No
// shell, so E7h and F0h go on to DOS.
const std::string ws2 =
    "dos_version = 4.01\r\n"
    "pc_clock = 2079-12-31 23:59:59.99\r\n"
    "shell = absent\r\n"
    "\x1A";

// The PC's own clock and DOS version; the server's clock runs with the PC's.
// CR alone ends its lines.
const std::string ws3 =
    "shell = loaded\r"
    "connection_id = 5\r";

// NSPROBE's "name value ..." line for name, without the name.
std::string field(const std::string& probe, const std::string& name) {
    std::istringstream lines(support::crlf_to_lf(probe));
    for (std::string line; std::getline(lines, line);) {
        if (line == name) return "";
        if (line.compare(0, name.size() + 1, name + " ") == 0) return line.substr(name.size() + 1);
    }
    return "(no " + name + " line)";
}

std::vector<int> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> out;
    for (int n; in >> n;) out.push_back(n);
    return out;
}

bool only_crlf_line_ends(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return true;
}

class NetsimDos : public support::DosTest {
protected:
    NetsimDos() : DosTest(DOS_BIN_DIR, {"NETSIM.COM", "NSPROBE.COM", "SCRSAVE.COM"}) {}
    void TearDown() override {
        if (!linux_dir.empty()) std::system(("rm -rf " + linux_dir).c_str());
        DosTest::TearDown();
    }

    // The Linux simulator on the same file: NSPROBE for Linux with NETSIM
    // naming it as the DOS side names it. file is the file afterwards.
    struct LinuxRun {
        support::RunResult result;
        std::string file;
    };
    LinuxRun on_linux(const std::string& name, const std::string* text, const std::vector<std::string>& args = {}) {
        if (linux_dir.empty()) linux_dir = support::make_temp_dir();
        std::string path = linux_dir + "/" + name;
        std::remove(path.c_str());
        if (text) support::write_file(path, *text);
        support::RunOptions options;
        options.cwd = linux_dir;
        options.env = {{"NETSIM", name}};
        LinuxRun r{support::run(NSPROBE_EXE, args, options), ""};
        if (text) r.file = support::read_file(path);
        return r;
    }

    std::string linux_dir;
};

TEST_F(NetsimDos, LoadsAnswersReplacesAndUnloads) {
    put("WS1.INI", ws1);
    put("WS2.INI", ws2);
    put("WS3.INI", ws3);
    step("NSPROBE mem > HOST1.TXT");
    step("NETSIM /D > D0.TXT", "D0.RC");
    step("NETSIM /U > U0.TXT", "U0.RC");
    step("NETSIM WS1.INI > L1.TXT", "L1.RC");
    step("NSPROBE set > P1.TXT");
    step("NETSIM /D > D1.TXT", "D1.RC");
    step("NETSIM D1.TXT > NUL");  // /D's output loaded again
    step("NETSIM /D > D1AGAIN.TXT");
    step("NETSIM WS2.INI > L2.TXT", "L2.RC");
    step("NSPROBE > P2.TXT");
    step("NETSIM /D > D2.TXT");
    step("NETSIM ws3.ini > L3.TXT", "L3.RC");
    step("NSPROBE > P3.TXT");
    step("NETSIM /D > D3CR.TXT");
    step("NETSIM /u > U1.TXT", "U1.RC");
    step("NSPROBE mem > HOST2.TXT");
    step("NETSIM /D > D3.TXT", "D3.RC");
    run();

    // Not resident yet: nothing to show or unload.
    EXPECT_EQ(level("D0.RC"), 1);
    EXPECT_EQ(level("U0.RC"), 1);
    EXPECT_EQ(got("D0.TXT"), "NETSIM is not resident\r\n");
    std::string host = got("HOST1.TXT");
    EXPECT_EQ(field(host, "version"), "5 0") << host;
    EXPECT_EQ(field(host, "server"), "246 246 246 246 246 246 246") << host;

    // Loaded: the frozen clocks, the version and the shell of the file, as
    // the Linux simulator answers them; /D as it then writes the file.
    EXPECT_EQ(level("L1.RC"), 0);
    LinuxRun linux1 = on_linux("WS1.INI", &ws1, {"set"});
    ASSERT_EQ(linux1.result.code, 0) << linux1.result.err;
    std::string p1 = got("P1.TXT");
    EXPECT_EQ(field(p1, "date"), "1995 3 14 2") << p1;
    EXPECT_EQ(field(p1, "time"), "9 5 9 0") << p1;
    EXPECT_EQ(field(p1, "version"), "6 20") << p1;
    EXPECT_EQ(field(p1, "server"), "95 3 14 9 5 7 2") << p1;
    EXPECT_EQ(field(p1, "set"), "0") << p1;
    EXPECT_EQ(support::crlf_to_lf(p1), support::crlf_to_lf(linux1.result.out));
    EXPECT_EQ(level("D1.RC"), 0);
    std::string d1 = got("D1.TXT");
    EXPECT_TRUE(only_crlf_line_ends(d1)) << d1;
    EXPECT_NE(d1.find("sets = 1\r\n"), std::string::npos) << d1;
    // The file as the Linux simulator writes it, and the set in words after
    // its bytes (07 00 CA 60 02 1D 17 3B 3A); once again when /D's output
    // is loaded, in place of the one it holds.
    std::string with_note = support::crlf_to_lf(linux1.file);
    size_t after_last_set = with_note.find('\n', with_note.find("last_set = "));
    ASSERT_NE(after_last_set, std::string::npos) << with_note;
    with_note.insert(after_last_set + 1, "# last set: 29 Feb 96 23:59:58\n");
    EXPECT_EQ(support::crlf_to_lf(d1), with_note);
    EXPECT_EQ(got("D1AGAIN.TXT"), d1);

    // Replaced by a CR LF file without a shell: E7h and F0h reach DOS, which
    // leaves the buffer and answers AL = 0; no request is recorded.
    EXPECT_EQ(level("L2.RC"), 0);
    EXPECT_NE(got("L2.TXT").find("replaced"), std::string::npos) << got("L2.TXT");
    LinuxRun linux2 = on_linux("WS2.INI", &ws2);
    std::string p2 = got("P2.TXT");
    EXPECT_EQ(field(p2, "date"), "2079 12 31 0") << p2;
    EXPECT_EQ(field(p2, "server"), "246 246 246 246 246 246 246") << p2;
    EXPECT_EQ(field(p2, "id"), "0") << p2;
    EXPECT_EQ(p2, linux2.result.out);
    EXPECT_EQ(got("D2.TXT"), ws2);
    EXPECT_EQ(linux2.file, ws2);

    // No pc_clock, no dos_version: the PC's own clock and DOS answer, and
    // the running server clock reads that same clock (past the hook).
    EXPECT_EQ(level("L3.RC"), 0);
    std::string p3 = got("P3.TXT");
    EXPECT_EQ(field(p3, "version"), "5 0") << p3;
    EXPECT_EQ(field(p3, "id"), "5") << p3;
    std::vector<int> date = numbers(field(p3, "date")), time = numbers(field(p3, "time")),
                     server = numbers(field(p3, "server"));
    ASSERT_EQ(date.size(), 4u) << p3;
    ASSERT_EQ(time.size(), 4u) << p3;
    ASSERT_EQ(server.size(), 7u) << p3;
    EXPECT_NE(date[0], 1995) << p3;
    EXPECT_EQ(server[0], date[0] % 100) << p3;
    EXPECT_EQ(server[1], date[1]) << p3;
    EXPECT_EQ(server[2], date[2]) << p3;
    EXPECT_EQ(server[6], date[3]) << p3;
    int pc_seconds = time[0] * 3600 + time[1] * 60 + time[2];
    int server_seconds = server[3] * 3600 + server[4] * 60 + server[5];
    EXPECT_LE(server_seconds - pc_seconds, 2) << p3;
    EXPECT_GE(server_seconds - pc_seconds, 0) << p3;
    // /D ends the lines that CR alone ended with CR LF, the appended key's too.
    std::string d3 = got("D3CR.TXT");
    EXPECT_EQ(d3.rfind("shell = loaded\r\nconnection_id = 5\r\nrequests = ", 0), 0u) << d3;
    EXPECT_TRUE(only_crlf_line_ends(d3) && support::crlf_to_lf(d3).find('\r') == std::string::npos) << d3;

    // Unloaded: DOS answers again, the memory is back as before the load,
    // and no second copy is left to answer /D.
    EXPECT_EQ(level("U1.RC"), 0);
    EXPECT_EQ(got("U1.TXT"), "NETSIM unloaded\r\n");
    std::string host2 = got("HOST2.TXT");
    EXPECT_EQ(field(host2, "version"), "5 0") << host2;
    EXPECT_NE(field(host2, "date"), "1995 3 14 2") << host2;
    EXPECT_EQ(field(host2, "server"), "246 246 246 246 246 246 246") << host2;
    EXPECT_EQ(field(host2, "mem"), field(host, "mem"));
    EXPECT_EQ(level("D3.RC"), 1);
}

// Bad or missing workstation files: exit code 8 and nothing left resident;
// while resident, the state stays as it was. A bad file is told as the Linux
// simulator tells it; a file that DOS refuses, in DOS's words with its code.
// A command line that is none of the three forms: usage, exit code 1.
TEST_F(NetsimDos, RefusesBadFilesAndCommandLines) {
    struct Case {
        const char* name;     // as NETSIM is given it
        const char* base;     // NETSIM's output in BASE.TXT, its ERRORLEVEL in BASE.RC
        std::string text;     // empty: no such file
        const char* message;  // nullptr: what the Linux simulator says
    };
    const Case cases[] = {
        {"BADDATE.INI", "BADDATE", "dos_version = 6.20\npc_clock = 1995-13-14 09:05:09.00\n", nullptr},
        {"UNKNOWN.INI", "UNKNOWN", "# a typing error\r\nshell = loaded\r\nshel = absent\r\n", nullptr},
        {"TWICE.INI", "TWICE", "shell = loaded\nshell = absent\n", nullptr},
        {"CTLNAME.INI", "CTLNAME", "shell = loaded\r\nserver_name = FS\x1B]2;X\x07\r\n", nullptr},
        // A control byte of the name, as a batch file may hold one, is shown escaped.
        {"A\x1B[2JB.INI", "ESCNAME", "", "NETSIM: A\\x1B[2JB.INI: cannot open the workstation file: path not found (error 3)\r\n"},
        {"A\x7F" "B.INI", "DELNAME", "", "NETSIM: A\\x7FB.INI: cannot open the workstation file: path not found (error 3)\r\n"},
        // NETSIM.COM's own limit: on Linux the file has no limit of this size.
        {"LONG.INI", "LONG", std::string(8190, '#') + "\n\n\n", "NETSIM: LONG.INI: the file is longer than 8192 bytes\r\n"},
        {"NONE.INI", "NONE", "", "NETSIM: NONE.INI: cannot open the workstation file: file not found (error 2)\r\n"},
        {"NODIR\\WS1.INI", "NODIR", "",
         "NETSIM: NODIR\\WS1.INI: cannot open the workstation file: path not found (error 3)\r\n"},
        {"SUBDIR", "SUBDIR", "", "NETSIM: SUBDIR: cannot open the workstation file: access denied (error 5)\r\n"},
        // A device's name opens the device, wherever it stands: refused
        // before a byte is read (CON would wait for the keyboard, NUL
        // never end), as the Linux build refuses /dev/null.
        {"NUL", "DEVNUL", "", "NETSIM: NUL: the workstation file is a device, not a regular file\r\n"},
        {"CON", "DEVCON", "", "NETSIM: CON: the workstation file is a device, not a regular file\r\n"},
        {"PRN", "DEVPRN", "", "NETSIM: PRN: the workstation file is a device, not a regular file\r\n"},
        {"SUBDIR\\NUL.INI", "NULINI", "", "NETSIM: SUBDIR\\NUL.INI: the workstation file is a device, not a regular file\r\n"},
    };
    put("WS1.INI", ws1);
    std::filesystem::create_directory(dir + "/SUBDIR");
    step("NSPROBE mem > M0.TXT");
    for (const Case& c : cases) {
        if (!c.text.empty()) put(c.name, c.text);
        step("NETSIM " + std::string(c.name) + " > " + c.base + ".TXT", std::string(c.base) + ".RC");
    }
    // A word that starts as an option does is one, never a file's name.
    const char* const command_lines[] = {"", "/X", "WS1.INI WS2.INI", "/D /U", "-U", "-d", "/", "\"/X\"", "\"\""};
    for (size_t i = 0; i < std::size(command_lines); ++i)
        step("NETSIM " + std::string(command_lines[i]) + " > USAGE" + std::to_string(i) + ".TXT",
             "USAGE" + std::to_string(i) + ".RC");
    step("NSPROBE mem > M1.TXT");
    step("NETSIM \"WS1.INI\" > QUOTED.TXT", "QUOTED.RC");  // the quotes are not part of the name
    step("NETSIM BADDATE.INI > AGAIN.TXT", "AGAIN.RC");
    step("NETSIM /D > D1.TXT");
    step("NETSIM /U > NUL");
    run();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(level(std::string(c.base) + ".RC"), 8);
        std::string said = got(std::string(c.base) + ".TXT");
        if (c.message) {
            EXPECT_EQ(said, c.message);
            continue;
        }
        // Each line begins with the program's name: NETSIM's, nsprobe's.
        LinuxRun linux = on_linux(c.name, &c.text);
        EXPECT_EQ(linux.result.code, 8);
        const std::string linux_name = "nsprobe: ";
        ASSERT_EQ(linux.result.err.compare(0, linux_name.size(), linux_name), 0) << linux.result.err;
        EXPECT_EQ(support::crlf_to_lf(said), "NETSIM: " + linux.result.err.substr(linux_name.size()));
    }
    for (size_t i = 0; i < std::size(command_lines); ++i) {
        SCOPED_TRACE(command_lines[i]);
        EXPECT_EQ(level("USAGE" + std::to_string(i) + ".RC"), 1);
        EXPECT_EQ(got("USAGE" + std::to_string(i) + ".TXT").compare(0, 14, "usage: NETSIM "), 0);
    }
    std::string m0 = got("M0.TXT"), m1 = got("M1.TXT");
    EXPECT_EQ(field(m1, "mem"), field(m0, "mem")) << m0 << m1;
    EXPECT_EQ(field(m1, "version"), "5 0") << m1;

    EXPECT_EQ(level("QUOTED.RC"), 0);
    EXPECT_EQ(got("QUOTED.TXT"), "NETSIM: workstation loaded from WS1.INI\r\n");
    EXPECT_EQ(level("AGAIN.RC"), 8);
    EXPECT_EQ(got("AGAIN.TXT"), got("BADDATE.TXT"));
    EXPECT_EQ(support::crlf_to_lf(got("D1.TXT")), ws1);
}

// /D onto a floppy with 1 KB free, the state some 2 KB: the first write that
// the disk takes short ends the output, the loss is told on standard error
// (the screen: DOSBox's > takes standard output only), ERRORLEVEL 2, and
// what was written begins with the words of the loss, a line that no later
// load takes for a state (the file ends after them where DOS can end a
// file there; DOSBox's FAT code cannot). The state itself is as it was.
TEST_F(NetsimDos, ShowsTheStateOntoAFullDiskNoFurtherAndSaysSo) {
    std::string text = ws1;
    for (int i = 0; i < 40; ++i) text += "# comment line " + std::to_string(i) + " of the state, long enough to fill\n";
    text += "sets = 4000000000\nconsole_operator = no\n";
    ASSERT_GT(text.size(), 2048u);
    put("BIG.INI", text);
    step("NETSIM BIG.INI > NUL");
    if (!full_floppy(1024)) return;
    step("CLS");
    step("NETSIM /D > A:\\STATE.NET", "D.RC");
    step("SCRSAVE.COM SCREEN.TXT");
    step("NETSIM A:\\STATE.NET > LOAD.TXT", "LOAD.RC");
    step("COPY A:\\STATE.NET C:\\GOT.NET > NUL");
    step("NETSIM /D > AFTER.TXT", "AFTER.RC");
    step("NETSIM /U > NUL");
    run(120, 4 * 1024 * 1024);

    const std::string told = "NETSIM: standard output: disk full (error 61)";
    EXPECT_EQ(level("D.RC"), 2);
    std::string screen = got("SCREEN.TXT");
    EXPECT_EQ(screen.substr(0, 82), told + std::string(80 - told.size(), ' ') + "\r\n") << screen;
    EXPECT_EQ(screen.substr(82, 80), std::string(80, ' ')) << "one line only: " << screen;
    std::string cut = got("GOT.NET");
    EXPECT_EQ(cut.substr(0, 22), "disk full (error 61)\r\n") << cut;
    EXPECT_LE(cut.size(), 1024u);
    std::string dos_text;  // the state as /D writes it, CR LF
    for (char c : text) dos_text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string rest = cut.substr(std::min<size_t>(22, cut.size()));
    EXPECT_TRUE(rest.empty() || dos_text.compare(22, rest.size(), rest) == 0) << "after the words, the state as it went";
    EXPECT_EQ(level("LOAD.RC"), 8);
    EXPECT_EQ(got("LOAD.TXT"), "NETSIM: A:\\STATE.NET: line 1: expected key = value\r\n");
    EXPECT_EQ(level("AFTER.RC"), 0);
    EXPECT_EQ(support::crlf_to_lf(got("AFTER.TXT")), text);
}

// An empty file is an empty state, shown as nothing; a file that begins
// with a UTF-8 byte-order mark is read past it and shown with it, as the
// Linux simulator reads and writes it.
TEST_F(NetsimDos, ShowsAnEmptyFileAndAMarkedOneAsTheyCame) {
    const std::string marked = "\xEF\xBB\xBFpc_clock = 1995-03-14 09:05:09.00\r\nshell = loaded\r\nconnection_id = 7\r\n";
    put("EMPTY.INI", "");
    put("MARKED.INI", marked);
    step("NETSIM EMPTY.INI > NUL", "E.RC");
    step("NETSIM /D > EMPTY.TXT", "ED.RC");
    step("NETSIM MARKED.INI > NUL", "M.RC");
    step("NSPROBE > PROBE.TXT");
    step("NETSIM /D > MARKED.TXT", "MD.RC");
    step("NETSIM /U > NUL");
    run();

    EXPECT_EQ(level("E.RC"), 0);
    EXPECT_EQ(level("ED.RC"), 0);
    EXPECT_EQ(got("EMPTY.TXT"), "");
    EXPECT_EQ(level("M.RC"), 0);
    EXPECT_EQ(level("MD.RC"), 0);
    LinuxRun linux = on_linux("MARKED.INI", &marked);
    EXPECT_EQ(linux.result.code, 0) << linux.result.err;
    EXPECT_EQ(field(got("PROBE.TXT"), "id"), "7") << got("PROBE.TXT");
    EXPECT_EQ(got("PROBE.TXT"), linux.result.out);
    EXPECT_EQ(got("MARKED.TXT").substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(got("MARKED.TXT"), linux.file);
}

// The last set in words after its bytes, only for bytes that hold a date
// and a time; the line stays where the file has the key.
TEST_F(NetsimDos, ShowsTheLastSetInWords) {
    struct Case {
        const char* last_set;
        const char* note;  // "" for none
    } cases[] = {
        {"07 00 CA 5F 03 0E 09 05 07", "# last set: 14 Mar 95 09:05:07\r\n"},
        {"07 00 CA 00 0C 1F 00 00 00", "# last set: 31 Dec 00 00:00:00\r\n"},
        {"07 00 CA 5F 0D 0E 09 05 07", ""},  // month 13
        {"07 00 CA 5F 03 0E 09 64 07", ""},  // minute 100
        {"07 00 CA 5F 03 0E 09 05", ""},     // one byte short
        {"", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string n = std::to_string(i);
        put("LS" + n + ".INI", std::string("shell = loaded\r\nlast_set = ") + cases[i].last_set +
                                     "\r\n# the next key\r\nsets = 1\r\n");
        step("NETSIM LS" + n + ".INI > NUL");
        step("NETSIM /D > LS" + n + ".TXT");
    }
    step("NETSIM /U > NUL");
    run();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].last_set);
        EXPECT_EQ(got("LS" + std::to_string(i) + ".TXT"), std::string("shell = loaded\r\nlast_set = ") +
                                                              cases[i].last_set + "\r\n" + cases[i].note +
                                                              "# the next key\r\nsets = 1\r\n");
    }
}

// On the console /D shows each control byte of the file as \xHH, as its
// messages show a name, so that a comment cannot act there (DOSBox's
// console takes ESC [ sequences as ANSI.SYS does); redirected, the bytes
// stay as they are, so that the output loads again.
TEST_F(NetsimDos, ShowsTheFilesControlBytesOnlyAsText) {
    const std::string text = "# a\x1B[2Jb\x07" "c\x08" "d\te\x7F\r\nshell = loaded\r\n";
    put("CTL.INI", text);
    step("NETSIM CTL.INI > NUL");
    step("CLS");
    step("NETSIM /D");
    step("SCRSAVE.COM SCREEN.TXT");
    step("NETSIM /D > D.TXT");
    step("NETSIM /U > NUL");
    run();
    std::string shown = "# a\\x1B[2Jb\\x07c\\x08d";
    shown += std::string(24 - shown.size(), ' ') + "e\\x7F";  // the console takes TAB to its next stop
    std::string screen = got("SCREEN.TXT");
    EXPECT_EQ(screen.substr(0, 82), shown + std::string(80 - shown.size(), ' ') + "\r\n") << screen;
    EXPECT_EQ(screen.substr(82, 16), "shell = loaded  ") << screen;
    EXPECT_EQ(got("D.TXT"), text);
}

// Resident, NETSIM holds none of the handles it was started with: output
// redirected to a file is complete once it stays, and what others append
// to that file while it stays and after it is gone is kept.
TEST_F(NetsimDos, StaysWithoutTheHandlesItWasGiven) {
    put("WS1.INI", ws1);
    step("ECHO one > B.TXT");
    step("NETSIM WS1.INI > B.TXT");
    step("ECHO two >> B.TXT");
    step("NETSIM /U > NUL");
    step("ECHO three >> B.TXT");
    run();

    EXPECT_EQ(got("B.TXT"), "NETSIM: workstation loaded from WS1.INI\r\ntwo\r\nthree\r\n");
}

// Loads and unloads leave nothing taken behind, so that any number of them
// can follow each other (DOSBox hung after about 120 when each kept the
// handles it was given), and the memory is as before.
TEST_F(NetsimDos, LoadsAndUnloadsAnyNumberOfTimes) {
    put("WS1.INI", ws1);
    step("NSPROBE mem > M0.TXT");
    for (int i = 0; i < 150; ++i) {
        step("NETSIM WS1.INI > NUL");
        step("NETSIM /U > NUL");
    }
    step("NSPROBE mem > M1.TXT");
    run(30);

    std::string m0 = got("M0.TXT"), m1 = got("M1.TXT");
    EXPECT_EQ(field(m1, "version"), "5 0") << m1;
    EXPECT_EQ(field(m1, "mem"), field(m0, "mem")) << m0 << m1;
}

// What each INT 21h function changed, all 32 bits of every register, the
// segments and the carry: answered, only the registers of the answer; handed
// on, exactly what DOS alone changes.
TEST_F(NetsimDos, KeepsTheCallersRegisters) {
    put("WS1.INI", ws1);
    put("WS2.INI", ws2);
    step("NSPROBE regs > R0.TXT");
    step("NETSIM WS1.INI > NUL");
    step("NSPROBE regs > R1.TXT");
    step("NETSIM WS2.INI > NUL");
    step("NSPROBE regs > R2.TXT");
    step("NETSIM /U > NUL");
    run();

    const char* const dos = nullptr;  // as DOS alone answers
    struct Case {
        const char* function;
        const char* ws1_changes;  // shell loaded, clocks and version frozen
        const char* ws2_changes;  // no shell
    };
    const Case cases[] = {
        {"2A", "ax cx dx", "cx dx"},  // AL: the weekday, 0 before and for 2079-12-31
        {"2C", "cx dx", "cx dx"},
        {"30", "ax", "ax"},
        {"E7", "", dos},
        {"F0", "", dos},  // AL 1 before, connection 1
        {"E3", "", dos},  // AL 0: console operator
        {"19", dos, dos},
    };
    std::string bare = got("R0.TXT"), r1 = got("R1.TXT"), r2 = got("R2.TXT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        std::string name = std::string("regs ") + c.function;
        EXPECT_EQ(field(r1, name), c.ws1_changes ? c.ws1_changes : field(bare, name)) << r1;
        EXPECT_EQ(field(r2, name), c.ws2_changes ? c.ws2_changes : field(bare, name)) << r2;
    }
}

// Another program hooked INT 21h after NETSIM: /U must leave everything in
// place, and NETSIM keeps answering behind the newer hook.
TEST_F(NetsimDos, StaysWhenHookedOver) {
    put("WS1.INI", ws1);
    step("NETSIM WS1.INI > NUL");
    step("NSPROBE hook > H.TXT");
    step("NETSIM /U > U.TXT", "U.RC");
    step("NSPROBE > P.TXT");
    step("NETSIM /D > D.TXT", "D.RC");
    run();

    EXPECT_EQ(got("H.TXT"), "hooked\r\n");
    EXPECT_EQ(level("U.RC"), 1);
    EXPECT_NE(got("U.TXT").find("cannot unload"), std::string::npos) << got("U.TXT");
    std::string p = got("P.TXT");
    EXPECT_EQ(p, on_linux("WS1.INI", &ws1).result.out);
    EXPECT_EQ(level("D.RC"), 0);
}

}  // namespace
