// CLOCKPSH.COM in DOSBox under NETSIM.COM on every clockpush scenario (the
// table that the unit tests and the Linux tests run too), all in one
// DOSBox start: its redirected output with CR LF turned into LF must be
// the Linux build's byte for byte, its ERRORLEVEL the Linux exit code, and
// the state that NETSIM /D prints afterwards the Linux workstation file.
// Keys come from redirected standard input on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "dos_test.h"
#include "scenarios.h"
#include "support.h"

using namespace clockpush_scenarios;

namespace {

// /D adds the last set in words as a comment line of its own, which the
// file has not (the netsim-dos tests check it).
std::string without_last_set_note(std::string state) {
    size_t at = state.find("\n# last set: ");
    if (at != std::string::npos) state.erase(at + 1, state.find('\n', at + 1) - at);
    return state;
}

bool only_crlf_line_ends(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return true;
}

struct LinuxRun {
    support::RunResult result;
    std::string file;  // the workstation file after the run
};

// The Linux clockpush on its own copy of the workstation file; workstation
// null: NETSIM unset, no simulated workstation at all.
LinuxRun on_linux(const std::string* workstation, const char* option, const std::string& keys) {
    std::string dir = support::make_temp_dir();
    std::string path = dir + "/ws.netsim";
    support::RunOptions options;
    if (workstation) {
        support::write_file(path, *workstation);
        options.env = {{"NETSIM", path}};
    } else {
        options.unset = {"NETSIM"};
    }
    options.input = keys;
    options.feed_input = true;
    std::vector<std::string> args;
    if (option) args.push_back(option);
    LinuxRun r{support::run(CLOCKPUSH_EXE, args, options), ""};
    if (workstation) r.file = support::read_file(path);
    std::system(("rm -rf '" + dir + "'").c_str());
    return r;
}

class ClockpushDos : public support::DosTest {
protected:
    ClockpushDos()
        : DosTest(DOS_BIN_DIR, {"CLOCKPSH.COM", "NETSIM.COM", "KEYPROBE.COM", "KEYLATER.COM", "SCRSAVE.COM"}) {}
};

std::string command_line(const char* option) {
    return option ? std::string("CLOCKPSH.COM ") + option : std::string("CLOCKPSH.COM");
}

// Every scenario can be put to DOS: each has a workstation file for
// NETSIM.COM, "shell = absent" included (NETSIM.COM then hands the shell's
// functions on to DOS). Running without any workstation is the one case the
// table leaves out; on DOS that is CLOCKPSH with no NETSIM.COM loaded, run
// here first against the Linux build with NETSIM unset.
//
// DOSBox's function 08h at the end of redirected input does not answer 1Ah
// as the Linux build does: it leaves AL at the last key that any program's
// 08h read gave in this DOSBox start (see KeyReadFromRedirectedInput below).
// clockpush asks for the input status first and takes input that has run
// out as no key; so a space read just before each scenario that types no
// key, as KEYPROBE does here, must not set any server's clock.
TEST_F(ClockpushDos, MatchesTheLinuxBuildOnEveryScenario) {
    std::vector<Scenario> all = scenarios();

    put("EMPTY.TXT", "");
    put("SPACE.TXT", " ");
    step("CLOCKPSH.COM < EMPTY.TXT > NOSIM.TXT", "NOSIM.RC");
    for (size_t i = 0; i < all.size(); ++i) {
        const Scenario& s = all[i];
        std::string n = std::to_string(i);
        put("WS" + n + ".NET", s.workstation);
        put("KEYS" + n + ".TXT", s.keys);
        step("NETSIM.COM WS" + n + ".NET > LOAD" + n + ".TXT", "LOAD" + n + ".RC");
        if (s.keys.empty()) step("KEYPROBE.COM 1 < SPACE.TXT > NUL");
        step(command_line(s.option) + " < KEYS" + n + ".TXT > OUT" + n + ".TXT", "RC" + n + ".TXT");
        step("NETSIM.COM /D > STATE" + n + ".TXT");
        step("NETSIM.COM /U > NUL");
    }
    run(300);

    {
        SCOPED_TRACE("no NETSIM.COM loaded");
        LinuxRun linux = on_linux(nullptr, nullptr, "");
        EXPECT_EQ(linux.result.out, banner + no_shell);
        EXPECT_EQ(linux.result.code, 2);
        EXPECT_EQ(support::crlf_to_lf(got("NOSIM.TXT")), linux.result.out);
        EXPECT_EQ(level("NOSIM.RC"), linux.result.code);
    }

    for (size_t i = 0; i < all.size(); ++i) {
        const Scenario& s = all[i];
        SCOPED_TRACE(s.name);
        std::string n = std::to_string(i);
        if (level("LOAD" + n + ".RC") != 0) {
            ADD_FAILURE() << "NETSIM.COM did not load: " << got("LOAD" + n + ".TXT");
            continue;
        }

        LinuxRun linux = on_linux(&s.workstation, s.option, s.keys);
        EXPECT_EQ(linux.result.out, s.out);
        EXPECT_EQ(linux.result.err, "");
        EXPECT_EQ(linux.result.code, s.code);

        std::string out = got("OUT" + n + ".TXT");
        EXPECT_EQ(support::crlf_to_lf(out), linux.result.out);
        EXPECT_TRUE(only_crlf_line_ends(out)) << out;
        EXPECT_EQ(level("RC" + n + ".TXT"), linux.result.code);

        std::string state = without_last_set_note(support::crlf_to_lf(got("STATE" + n + ".TXT")));
        EXPECT_EQ(state, linux.file);
        expect_keys_after(s, state);
    }
}

// At the keyboard no key is ready when the warning has been printed, and
// DOS's input status says so until one is typed: CLOCKPSH, its standard
// input the console, must wait for the space bar that KEYLATER types about
// a second after it was loaded, and then set the clock as the scenario
// says.
TEST_F(ClockpushDos, WarningAtTheConsoleWaitsForAKeyTypedLater) {
    std::vector<Scenario> all = scenarios();
    auto found = std::find_if(all.begin(), all.end(), [](const Scenario& s) { return std::string(s.name) == "warning, space"; });
    ASSERT_NE(found, all.end());
    const Scenario& s = *found;
    put("WS.NET", s.workstation);
    step("NETSIM.COM WS.NET > NUL");
    step("KEYLATER.COM 18");
    step(command_line(s.option) + " > OUT.TXT", "RC.TXT");
    step("NETSIM.COM /D > STATE.TXT");
    run(60);

    EXPECT_EQ(support::crlf_to_lf(got("OUT.TXT")), s.out);
    EXPECT_EQ(level("RC.TXT"), s.code);
    expect_keys_after(s, without_last_set_note(support::crlf_to_lf(got("STATE.TXT"))));
}

// What DOSBox's function 08h answers from redirected standard input, as
// KEYPROBE sees it: the bytes of the file as they stand (CR and LF are keys
// like any other, 1Ah too), and past the end AL unchanged from the last key
// any program read in this DOSBox start, 00h before the first. The scenario
// run above shows that clockpush does not fall for the repeated key.
TEST_F(ClockpushDos, KeyReadFromRedirectedInput) {
    struct Case {
        std::string keys;
        int reads;
        std::string answers;  // KEYPROBE's output with LF line ends
    };
    const Case cases[] = {
        {"", 2, "key 00\nkey 00\n"},          // nothing read yet in this start
        {"n", 3, "key 6e\nkey 6e\nkey 6e\n"},  // the end repeats the key
        {"", 1, "key 6e\n"},                  // even in the next program
        {" ", 1, "key 20\n"},
        {"", 1, "key 20\n"},                  // so an empty file after a space answers space
        {"a\r\n\x1a" "b", 5, "key 61\nkey 0d\nkey 0a\nkey 1a\nkey 62\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string n = std::to_string(i);
        put("K" + n + ".TXT", cases[i].keys);
        step("KEYPROBE.COM " + std::to_string(cases[i].reads) + " < K" + n + ".TXT > P" + n + ".TXT");
    }
    run();

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(support::crlf_to_lf(got("P" + std::to_string(i) + ".TXT")), cases[i].answers);
    }
}

// The words a Linux user reaches for are Linux's alone: on DOS they are
// command lines CLOCKPSH does not understand, as any other.
TEST_F(ClockpushDos, TheLinuxWordsAreUsageErrors) {
    const char* const words[] = {"--help", "--version"};
    for (size_t i = 0; i < std::size(words); ++i)
        step(command_line(words[i]) + " > W" + std::to_string(i) + ".TXT", "W" + std::to_string(i) + ".RC");
    run();

    for (size_t i = 0; i < std::size(words); ++i) {
        SCOPED_TRACE(words[i]);
        EXPECT_EQ(support::crlf_to_lf(got("W" + std::to_string(i) + ".TXT")), usage);
        EXPECT_EQ(level("W" + std::to_string(i) + ".RC"), 4);
    }
}

// Four runs appending their reports to a file on a floppy with 1 KB free:
// each run goes on as without the fault (ERRORLEVEL as on Linux, the set
// made), the file holds the reports up to the full disk, and each run that
// lost output tells it in one line on standard error (the screen: DOSBox's
// > takes standard output only), as the Linux build tells it.
TEST_F(ClockpushDos, LostOutputIsToldOnStandardErrorAsOnLinux) {
    constexpr int runs = 4;
    constexpr long room = 1024;
    const std::string workstation = fs1(behind);
    put("WS.NET", workstation);
    step("NETSIM.COM WS.NET > NUL");
    if (!full_floppy(room)) return;
    step("CLS");
    for (int i = 0; i < runs; ++i) step("CLOCKPSH.COM >> A:\\C.TXT", "RC" + std::to_string(i) + ".TXT");
    step("SCRSAVE.COM SCREEN.TXT");
    step("COPY A:\\C.TXT C:\\GOT.TXT > NUL");
    step("NETSIM.COM /D > STATE.TXT");
    step("NETSIM.COM /U > NUL");
    run(120, 4 * 1024 * 1024);

    // The Linux build, its standard output a pipe, on the same file in turn.
    std::string dir = support::make_temp_dir(), all;
    support::write_file(dir + "/ws.netsim", workstation);
    support::RunOptions options;
    options.env = {{"NETSIM", dir + "/ws.netsim"}};
    for (int i = 0; i < runs; ++i) {
        support::RunResult r = support::run(CLOCKPUSH_EXE, {}, options);
        EXPECT_EQ(level("RC" + std::to_string(i) + ".TXT"), r.code) << i;
        all += r.out;
    }
    support::RunResult full = support::run("/bin/sh", {"-c", "exec \"$0\" > /dev/full", CLOCKPUSH_EXE}, options);
    std::system(("rm -rf '" + dir + "'").c_str());

    std::string written = support::crlf_to_lf(got("GOT.TXT"));
    EXPECT_GT(written.size(), all.size() / runs) << "a whole report fitted";
    EXPECT_LT(written.size(), all.size()) << "the disk filled";
    EXPECT_EQ(written, all.substr(0, written.size())) << "the reports up to the full disk, unchanged";
    EXPECT_EQ(full.err, "clockpush: standard output: disk full (error 61)\n");
    std::string screen = got("SCREEN.TXT");
    const std::string told = "clockpush: standard output: disk full (error 61)";
    size_t lines = 0;
    for (size_t at = 0; at + 82 <= screen.size() && screen.compare(at, told.size(), told) == 0; at += 82) {
        EXPECT_EQ(screen.substr(at, 82), told + std::string(80 - told.size(), ' ') + "\r\n");
        ++lines;
    }
    EXPECT_GE(lines, 1u) << screen;
    EXPECT_LT(lines, static_cast<size_t>(runs)) << screen;
    EXPECT_EQ(screen.substr(lines * 82, 80), std::string(80, ' ')) << "nothing else: " << screen;
    EXPECT_NE(support::crlf_to_lf(got("STATE.TXT")).find("\nsets = 1\n"), std::string::npos) << got("STATE.TXT");
}

}  // namespace
