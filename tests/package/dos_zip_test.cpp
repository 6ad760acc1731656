// The DOS zip as a DOS user gets it: its layout in 8.3 upper-case names, CR LF
// texts that fit the screen, the project's version, the build's programs and
// the repository's examples; and, unpacked, a run in DOSBox of exactly the
// commands its README.TXT shows at the C: prompt.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "dos_test.h"
#include "packages.h"
#include "support.h"

namespace {

const std::string zip = DOS_ZIP;

std::vector<std::string> zip_entries() {
    support::RunResult r = support::run("unzip", {"-Z1", zip});
    EXPECT_EQ(r.code, 0) << packages::said(r);
    return packages::lines(r.out);
}

std::string unpacked(const std::string& dir) {
    support::RunResult r = support::run("unzip", {"-q", zip, "-d", dir});
    EXPECT_EQ(r.code, 0) << packages::said(r);
    return dir;
}

// A name DOS keeps as it is: up to 8 characters, a dot and up to 3, of the
// characters a FAT name may hold, letters in upper case.
bool dos_name(const std::string& name) {
    static const std::regex form(R"(^[A-Z0-9!#$%&'()@^_`{}~-]{1,8}(\.[A-Z0-9!#$%&'()@^_`{}~-]{1,3})?$)");
    return std::regex_match(name, form);
}

const std::vector<std::string> texts = {
    "APPINFO/NETCLOCK.LSM",
    "DOC/NETCLOCK/README.TXT",
    "DOC/NETCLOCK/LICENSE.TXT",
    "DOC/NETCLOCK/EXAMPLES/WORKSTN.NET",
    "DOC/NETCLOCK/EXAMPLES/SRVAHEAD.NET",
    "DOC/NETCLOCK/EXAMPLES/SYSTEM/SYS$LOG.ERR",
};

TEST(DosZip, HoldsThePackageIn83UpperCaseNames) {
    std::vector<std::string> files;
    for (const std::string& entry : zip_entries()) {
        SCOPED_TRACE(entry);
        std::string path = entry;
        if (!path.empty() && path.back() == '/') path.pop_back();
        else files.push_back(path);
        std::istringstream parts(path);
        for (std::string part; std::getline(parts, part, '/');) EXPECT_TRUE(dos_name(part)) << part;
    }
    std::vector<std::string> expected = texts;
    for (const char* program : {"CLOCKPSH", "LOGSIFT", "NETSIM"}) expected.push_back(std::string("BIN/") + program + ".COM");
    expected.push_back("SOURCE/NETCLOCK/SOURCES.ZIP");
    std::sort(expected.begin(), expected.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
}

TEST(DosZip, TextsHaveCrLfLineEndsAndFitTheScreen) {
    std::string dir = unpacked(support::make_temp_dir());
    for (const std::string& name : texts) {
        SCOPED_TRACE(name);
        std::string text = support::read_file(dir + "/" + name);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare LF at byte " << i;
            if (text[i] == '\r') ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a bare CR at byte " << i;
        }
        // Plain ASCII that the 80-column screen shows without a wrap.
        for (const std::string& line : packages::lines(support::crlf_to_lf(text))) {
            EXPECT_LE(line.size(), 79u) << line;
            for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
        }
    }
}

// The latest release's day in the Debian changelog, YYYY-MM-DD, as dpkg reads it.
std::string release_day() {
    support::RunResult entry =
        support::run("dpkg-parsechangelog", {"-l", std::string(BUILD_DIR) + "/packaging/changelog", "-S", "Date"});
    EXPECT_EQ(entry.code, 0) << packages::said(entry);
    support::RunOptions utc;
    utc.env = {{"TZ", "UTC"}};
    support::RunResult day = support::run("date", {"-d", packages::lines(entry.out).at(0), "+%Y-%m-%d"}, utc);
    EXPECT_EQ(day.code, 0) << packages::said(day);
    return packages::lines(day.out).at(0);
}

TEST(DosZip, NamesTheProjectVersion) {
    std::string dir = unpacked(support::make_temp_dir());
    std::vector<std::string> readme = packages::lines(support::crlf_to_lf(support::read_file(dir + "/DOC/NETCLOCK/README.TXT")));
    ASSERT_FALSE(readme.empty());
    EXPECT_EQ(readme[0], "CLOCKPUSH AND LOGSIFT " PROJECT_VERSION " FOR DOS");
}

// The LSM as the template has it: every field once, in the template's
// order, each on one line and filled in; the date the release's, never the
// day the package was made.
TEST(DosZip, LsmHoldsEveryFieldOfTheTemplateOnALineOfItsOwn) {
    std::string dir = unpacked(support::make_temp_dir());
    std::vector<std::string> lsm = packages::lines(support::crlf_to_lf(support::read_file(dir + "/APPINFO/NETCLOCK.LSM")));
    ASSERT_GE(lsm.size(), 2u);
    EXPECT_EQ(lsm.front(), "Begin3");
    EXPECT_EQ(lsm.back(), "End");
    std::vector<std::string> names;
    std::map<std::string, std::string> fields;
    for (size_t i = 1; i + 1 < lsm.size(); ++i) {
        const std::string& line = lsm[i];
        size_t colon = line.find(':');
        if (colon == std::string::npos || line[0] == ' ') {
            ADD_FAILURE() << "not a field of its own: " << line;
            continue;
        }
        names.push_back(line.substr(0, colon));
        size_t value = line.find_first_not_of(' ', colon + 1);
        fields[names.back()] = value == std::string::npos ? "" : line.substr(value);
        EXPECT_NE(fields[names.back()], "") << line;
    }
    const std::vector<std::string> template_fields = {
        "Title",         "Version",      "Entered-date",   "Description",   "Summary",
        "Keywords",      "Author",       "Maintained-by",  "Primary-site",  "Alternate-site",
        "Original-site", "Platforms",    "Copying-policy"};
    EXPECT_EQ(names, template_fields);
    EXPECT_EQ(fields["Version"], PROJECT_VERSION);
    EXPECT_EQ(fields["Title"], "clockpush and logsift");
    EXPECT_EQ(fields["Copying-policy"], "ISC");
    EXPECT_EQ(fields["Entered-date"], release_day());
    for (const char* site : {"Primary-site", "Alternate-site", "Original-site"})
        EXPECT_TRUE(std::regex_match(fields[site], std::regex(R"(https?://[^ ]+)"))) << site << ": " << fields[site];
}

// A workstation file's lines that are keys, not comments.
std::vector<std::string> key_lines(const std::string& text) {
    std::vector<std::string> keys;
    for (const std::string& line : packages::lines(support::crlf_to_lf(text)))
        if (line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] != '#')
            keys.push_back(line);
    return keys;
}

std::string comments_of(const std::string& text) {
    std::string comments;
    for (const std::string& line : packages::lines(support::crlf_to_lf(text)))
        if (line.rfind("#", 0) == 0) comments += line.substr(1);
    return comments;
}

// The DOS workstations hold the Linux examples' keys, with comments that
// tell NETSIM.COM's way: loaded by name, /D, /U, the file never changed.
TEST(DosZip, ExamplesHoldTheLinuxKeysAndTellNetsimsWay) {
    std::string dir = unpacked(support::make_temp_dir());
    const std::string examples = EXAMPLES_DIR;
    const std::vector<std::pair<std::string, std::string>> pairs = {{"WORKSTN.NET", "workstation.netsim"},
                                                                    {"SRVAHEAD.NET", "server-ahead.netsim"}};
    for (const auto& [dos, linux_name] : pairs) {
        SCOPED_TRACE(dos);
        std::string text = support::read_file(dir + "/DOC/NETCLOCK/EXAMPLES/" + dos);
        std::vector<std::string> keys = key_lines(text);
        EXPECT_FALSE(keys.empty());
        EXPECT_EQ(keys, key_lines(support::read_file(examples + "/" + linux_name)));
        std::string words = std::regex_replace(comments_of(text), std::regex(" +"), " ");
        for (std::string said : {"NETSIM " + dos, std::string("NETSIM /D"), std::string("NETSIM /U"),
                                 std::string("never changes")})
            EXPECT_NE(words.find(said), std::string::npos) << said << "\n" << words;
        for (const char* linux_words : {"use a copy", "records its requests", "NETSIM naming"})
            EXPECT_EQ(words.find(linux_words), std::string::npos) << linux_words << "\n" << words;
    }
}

TEST(DosZip, HoldsTheBuildsProgramsAndTheRepositorysExamples) {
    std::string dir = unpacked(support::make_temp_dir());
    for (const char* program : {"CLOCKPSH.COM", "LOGSIFT.COM", "NETSIM.COM"}) {
        SCOPED_TRACE(program);
        EXPECT_TRUE(support::read_file(dir + "/BIN/" + program) == support::read_file(std::string(DOS_BIN_DIR) + "/" + program));
    }
    const std::string examples = EXAMPLES_DIR;
    EXPECT_EQ(support::read_file(dir + "/DOC/NETCLOCK/EXAMPLES/SYSTEM/SYS$LOG.ERR"),
              support::read_file(examples + "/SYSTEM/SYS$LOG.ERR"));
}

// SOURCE\NETCLOCK\SOURCES.ZIP: the tree's files as they are, the same that the
// source tarball holds, and no build or git's own file.
TEST(DosZip, SourcesZipHoldsTheTreeAsTheTarballDoes) {
    std::string dir = unpacked(support::make_temp_dir());
    std::string sources = support::make_temp_dir();
    support::RunResult r = support::run("unzip", {"-q", dir + "/SOURCE/NETCLOCK/SOURCES.ZIP", "-d", sources});
    ASSERT_EQ(r.code, 0) << packages::said(r);
    std::vector<std::string> files = packages::files_under(sources);

    std::string tree = support::make_temp_dir();
    r = support::run("tar", {"-xzf", SOURCE_TARBALL, "-C", tree});
    ASSERT_EQ(r.code, 0) << packages::said(r);
    EXPECT_EQ(files, packages::files_under(tree + "/" + SOURCE_TOP));

    for (const char* file : {"CMakeLists.txt", "LICENSE", "packaging/README.TXT.in", "examples/SYSTEM/SYS$LOG.ERR"})
        EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::istringstream parts(file);
        for (std::string part; std::getline(parts, part, '/');) {
            EXPECT_NE(part, ".git");
            EXPECT_NE(part, "build");
            EXPECT_NE(part.rfind("build-", 0), 0u);
        }
        EXPECT_TRUE(support::read_file(sources + "/" + file) == support::read_file(std::string(SOURCE_DIR) + "/" + file));
    }
}

// DOSBox's MOUNT as README.TXT shows it at the Z: prompt, for a host whose
// folders are Unix paths and for a Windows host.
TEST(DosZip, ReadmeMountsThePackageOnAUnixAndAWindowsHost) {
    std::string dir = unpacked(support::make_temp_dir());
    static const std::regex mount(R"(^\s+Z:\\>MOUNT C (.+)$)");
    bool unix_host = false, windows_host = false;
    std::smatch m;
    for (const std::string& line : packages::lines(support::crlf_to_lf(support::read_file(dir + "/DOC/NETCLOCK/README.TXT"))))
        if (std::regex_match(line, m, mount)) {
            std::string folder = m[1];
            if (std::regex_match(folder, std::regex(R"((~|)/\S+)"))) unix_host = true;
            else if (std::regex_match(folder, std::regex(R"([A-Z]:\\\S*)"))) windows_host = true;
            else ADD_FAILURE() << "a folder of neither host: " << line;
        }
    EXPECT_TRUE(unix_host);
    EXPECT_TRUE(windows_host);
}

// The package unpacked is drive C: of one DOSBox start, as README.TXT has
// the user mount it.
class DosZipInDosbox : public support::DosTest {
protected:
    DosZipInDosbox() : DosTest("", {}) {}
};

// The walkthrough's commands: the lines of README.TXT that show a C: prompt.
std::vector<std::string> prompted_commands(const std::string& readme) {
    static const std::regex prompt(R"(^\s+C:\\[^>]*>(.+)$)");
    std::vector<std::string> commands;
    std::smatch m;
    for (const std::string& line : packages::lines(support::crlf_to_lf(readme)))
        if (std::regex_match(line, m, prompt)) commands.push_back(m[1]);
    return commands;
}

TEST_F(DosZipInDosbox, RunsAsItsReadmeTells) {
    unpacked(dir);
    const std::string workstation = got("DOC/NETCLOCK/EXAMPLES/WORKSTN.NET");
    std::vector<std::string> commands = prompted_commands(got("DOC/NETCLOCK/README.TXT"));

    // Each program's output and ERRORLEVEL kept in C:\OUTn.TXT and C:\RCn.TXT;
    // PATH and CD run as they stand.
    std::map<std::string, size_t> at;
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::string& command = commands[i];
        std::string word = command.substr(0, command.find(' '));
        if (word == "PATH" || word == "CD") {
            step(command);
            continue;
        }
        std::string n = std::to_string(i);
        step(command + " >C:\\OUT" + n + ".TXT", "C:\\RC" + n + ".TXT");
        at[command] = i;
    }
    run();

    auto out = [&](const std::string& command) { return got("OUT" + std::to_string(at[command]) + ".TXT"); };
    auto level_of = [&](const std::string& command) { return level("RC" + std::to_string(at[command]) + ".TXT"); };
    for (const char* command : {"NETSIM WORKSTN.NET", "CLOCKPSH", "NETSIM /D", "LOGSIFT", "NETSIM /U"})
        ASSERT_TRUE(at.count(command)) << "README.TXT does not run " << command;

    EXPECT_EQ(level_of("NETSIM WORKSTN.NET"), 0) << out("NETSIM WORKSTN.NET");

    std::string clockpush = support::crlf_to_lf(out("CLOCKPSH"));
    EXPECT_EQ(level_of("CLOCKPSH"), 0) << clockpush;
    EXPECT_NE(clockpush.find("\nACCOUNTS                3.12  "), std::string::npos) << clockpush;
    EXPECT_NE(clockpush.find(" Time Change Successful"), std::string::npos) << clockpush;

    // The simulated server's clock was set once, and the file is as it was.
    std::string state = support::crlf_to_lf(out("NETSIM /D"));
    EXPECT_NE(state.find("\nsets = 1\n"), std::string::npos) << state;
    EXPECT_NE(state.find("\nlast_set = "), std::string::npos) << state;
    EXPECT_EQ(got("DOC/NETCLOCK/EXAMPLES/WORKSTN.NET"), workstation);

    // The entries and the count as the Linux logsift finds them in the
    // example log, below the banner and the line of the date, which is the
    // PC's clock.
    support::RunOptions options;
    options.cwd = std::string(EXAMPLES_DIR) + "/SYSTEM";
    options.unset = {"NETSIM"};
    support::RunResult linux_run = support::run(LOGSIFT_EXE, {}, options);
    ASSERT_EQ(linux_run.code, 0) << packages::said(linux_run);
    std::vector<std::string> expected = packages::lines(linux_run.out);
    std::vector<std::string> shown = packages::lines(support::crlf_to_lf(out("LOGSIFT")));
    EXPECT_EQ(level_of("LOGSIFT"), 0);
    ASSERT_GE(shown.size(), 2u);
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(shown[0], expected[0]);
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 2, shown.end()),
              std::vector<std::string>(expected.begin() + 2, expected.end()));
    EXPECT_EQ(shown.back(), "Network time changes=  3 ");

    EXPECT_EQ(level_of("NETSIM /U"), 0) << out("NETSIM /U");
}

}  // namespace
