// The commands. The main job beside the test command's build: it builds in
// a folder of its own, leaves the test build's configuration, the tracked
// examples and TMPDIR as they were, and still shows the job done. The fuzz
// phase of the test command says what it runs as it starts. Every script
// answers --help without starting its work. ctest lists the tests by names
// a terminal shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "packages.h"
#include "support.h"

namespace {

TEST(MainJob, RunsOnACopyAndLeavesTheTestBuildAlone) {
    const std::string cache = std::string(BUILD_DIR) + "/CMakeCache.txt";
    const std::string cache_before = support::read_file(cache);
    const std::vector<std::string> examples_before = packages::files_under(EXAMPLES_DIR);
    std::vector<std::string> texts_before;
    for (const std::string& file : examples_before) texts_before.push_back(support::read_file(std::string(EXAMPLES_DIR) + "/" + file));

    const std::string tmpdir = support::make_temp_dir();  // where its copy goes
    support::RunOptions options;
    options.env = {{"EXAMPLE_BUILD_DIR", support::make_temp_dir() + "/build"}, {"CMAKE_BUILD_PARALLEL_LEVEL", "2"},
                   {"TMPDIR", tmpdir}};
    options.timeout_seconds = 280;
    support::RunResult r = support::run("bash", {std::string(SOURCE_DIR) + "/scripts/run-example.sh"}, options);
    ASSERT_EQ(r.code, 0) << packages::said(r);
    EXPECT_NE(r.out.find("\nNetwork time changes=  3 \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Time Change Successful"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nsets = 1\n"), std::string::npos) << r.out;

    EXPECT_TRUE(std::filesystem::is_empty(tmpdir)) << "the copy stayed in " << tmpdir;
    EXPECT_TRUE(support::read_file(cache) == cache_before) << "the main job changed " << cache;
    EXPECT_EQ(packages::files_under(EXAMPLES_DIR), examples_before);  // no lock file or copy left there
    for (size_t i = 0; i < examples_before.size(); ++i)
        EXPECT_EQ(support::read_file(std::string(EXAMPLES_DIR) + "/" + examples_before[i]), texts_before[i])
            << examples_before[i];
}

// Its build and its runs take a while in silence: the first line says which
// targets run, for how long, and where their logs go. A compiler that fails
// at once ends the script right after that line.
TEST(FuzzCommand, SaysWhatItRunsAndForHowLongAsItStarts) {
    const std::string build = support::make_temp_dir() + "/fuzz";
    support::RunOptions options;
    options.env = {{"FUZZ_CXX", "false"}, {"FUZZ_BUILD_DIR", build}, {"FUZZ_TARGETS", "scan netsim_file"}};
    support::RunResult r = support::run("bash", {std::string(SOURCE_DIR) + "/fuzz/run.sh", "7"}, options);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "fuzz: building 2 targets with clang in " + build + ", then the kept regression inputs, then scan "
              "netsim_file: each for 7 s, side by side (about 7 s in all; logs in " + build + "/TARGET.log)\n");
}

// Each script answers --help with what it does and the variables it
// takes, and starts nothing: every command it could start first is, on the
// path, one that notes it was started.
TEST(Scripts, HelpSaysWhatTheScriptDoesAndStartsNothing) {
    const std::string stubs = support::make_temp_dir(), started = stubs + "/started";
    for (const char* tool : {"cmake", "ctest", "ninja", "apt-get", "sudo", "dpkg-query", "c++", "g++", "clang++",
                             "dosbox", "nproc", "mktemp", "mkdir"})
        support::write_file(stubs + "/" + tool, "#!/bin/sh\necho \"$0 $*\" >> '" + started + "'\nexit 1\n");
    std::system(("chmod +x '" + stubs + "'/*").c_str());
    struct Script {
        const char* path;
        std::vector<const char*> told;  // what its text must name
    };
    const std::vector<Script> scripts = {
        {"scripts/test.sh", {"JOBS=", "BUILD_DIR=", "FUZZ_SECONDS=", "TMPDIR="}},
        {"scripts/setup.sh", {"--tests", "apt-get"}},
        {"scripts/run-example.sh", {"EXAMPLE_BUILD_DIR="}},
        {"bench/run.sh", {"--small", "--dir", "TMPDIR="}},
        {"fuzz/run.sh", {"SECONDS", "FUZZ_BUILD_DIR=", "FUZZ_TARGETS=", "JOBS="}},
        {"bench/linux.sh", {"part of bench/run.sh"}},
        {"bench/dos.sh", {"part of bench/run.sh"}},
        {".ci/run", {"CI=true"}},
    };
    for (const Script& script : scripts)
        for (const char* word : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(script.path) + " " + word);
            support::RunOptions options;
            options.cwd = stubs;
            options.env = {{"PATH", stubs + ":/usr/bin:/bin"}};
            support::RunResult r = support::run("bash", {std::string(SOURCE_DIR) + "/" + script.path, word}, options);
            EXPECT_EQ(r.code, 0) << packages::said(r);
            EXPECT_EQ(r.err, "");
            for (const char* told : script.told) EXPECT_NE(r.out.find(told), std::string::npos) << told << "\n" << r.out;
            for (const std::string& line : packages::lines(r.out)) {
                EXPECT_LE(line.size(), 80u) << line;
                EXPECT_NE(line.rfind("!/", 0), 0u) << "the #! line is no help";
            }
            EXPECT_EQ(access(started.c_str(), F_OK), -1) << support::read_file(started);
        }
}

// ctest's list of the tests as a terminal shows it: each parameterized case
// by a name of its own, never the bytes of its value (what googletest
// prints of a record without a printer), and every name short enough that
// ctest's lines, as wide as the longest name and 44 columns more
// ("NNN/NNN Test #NNN: " before it, dots, "   Passed   NN.NN sec" after),
// fit in 120 columns.
TEST(TestCommand, ListsEveryTestByANameATerminalShowsWhole) {
    support::RunOptions options;
    options.cwd = BUILD_DIR;
    support::RunResult r = support::run(CTEST_EXE, {"-N"}, options);
    ASSERT_EQ(r.code, 0) << packages::said(r);
    size_t tests = 0;
    for (const std::string& line : packages::lines(r.out)) {
        size_t at = line.find(": ");
        if (line.find("Test") == std::string::npos || at == std::string::npos) continue;
        const std::string name = line.substr(at + 2);
        ++tests;
        EXPECT_EQ(name.find("GetParam"), std::string::npos) << name;
        EXPECT_EQ(name.find_first_of(" #<>"), std::string::npos) << name;
        EXPECT_LE(name.size(), 76u) << name;
    }
    EXPECT_GT(tests, 0u) << r.out;
}

}  // namespace
