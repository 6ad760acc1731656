// The Debian package: what it holds and its control fields, both programs
// run from it unpacked on the examples, its manual pages rendered without a
// warning, lintian without an error; and `cmake --install`, which must
// install just what the package holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "dosbox.h"
#include "packages.h"
#include "support.h"

namespace {

const std::string deb = DEB_FILE;
const std::string examples = EXAMPLES_DIR;

struct Listed {
    std::string mode, owner;
};

// The package's files and folders as dpkg-deb lists them, by path.
std::map<std::string, Listed> contents() {
    support::RunResult r = support::run("dpkg-deb", {"--contents", deb});
    EXPECT_EQ(r.code, 0) << packages::said(r);
    std::map<std::string, Listed> out;
    for (const std::string& line : packages::lines(r.out)) {
        std::istringstream words(line);
        std::string mode, owner, size, day, time, path;
        words >> mode >> owner >> size >> day >> time >> path;
        out[path] = {mode, owner};
    }
    return out;
}

std::string field(const std::string& name) {
    support::RunResult r = support::run("dpkg-deb", {"--field", deb, name});
    EXPECT_EQ(r.code, 0) << packages::said(r);
    return r.out.substr(0, r.out.find('\n'));
}

// The package unpacked into a fresh folder, as a root file system.
std::string unpacked() {
    std::string root = support::make_temp_dir();
    support::RunResult r = support::run("dpkg-deb", {"--extract", deb, root});
    EXPECT_EQ(r.code, 0) << packages::said(r);
    return root;
}

TEST(Deb, HoldsTheProgramsTheirManualPagesTheDocumentsAndTheExamples) {
    const std::map<std::string, std::string> files = {
        {"./usr/bin/clockpush", "-rwxr-xr-x"},
        {"./usr/bin/logsift", "-rwxr-xr-x"},
        {"./usr/share/man/man1/clockpush.1.gz", "-rw-r--r--"},
        {"./usr/share/man/man1/logsift.1.gz", "-rw-r--r--"},
        {"./usr/share/doc/netclock/copyright", "-rw-r--r--"},
        {"./usr/share/doc/netclock/changelog.gz", "-rw-r--r--"},
        {"./usr/share/doc/netclock/examples/workstation.netsim", "-rw-r--r--"},
        {"./usr/share/doc/netclock/examples/server-ahead.netsim", "-rw-r--r--"},
        {"./usr/share/doc/netclock/examples/logsift.netsim", "-rw-r--r--"},
        {"./usr/share/doc/netclock/examples/SYSTEM/SYS$LOG.ERR", "-rw-r--r--"},
        {"./usr/share/lintian/overrides/netclock", "-rw-r--r--"},
    };
    std::map<std::string, std::string> found;
    for (const auto& [path, listed] : contents()) {
        SCOPED_TRACE(path);
        EXPECT_EQ(listed.owner, "root/root");
        if (listed.mode[0] == 'd') EXPECT_EQ(listed.mode, "drwxr-xr-x");
        else found[path] = listed.mode;
    }
    EXPECT_EQ(found, files);
}

TEST(Deb, ControlFieldsNameTheVersionAndWhatItNeeds) {
    EXPECT_EQ(field("Package"), "netclock");
    EXPECT_EQ(field("Version"), PROJECT_VERSION);
    support::RunResult arch = support::run("dpkg", {"--print-architecture"});
    EXPECT_EQ(field("Architecture") + "\n", arch.out);
    EXPECT_NE(field("Depends").find("libc6"), std::string::npos) << field("Depends");
    EXPECT_NE(field("Maintainer").find('<'), std::string::npos);
}

// The package's examples are the repository's, byte for byte.
TEST(Deb, ExamplesAreTheRepositorys) {
    std::string root = unpacked();
    const std::string installed = root + "/usr/share/doc/netclock/examples";
    std::vector<std::string> files = packages::files_under(installed);
    EXPECT_EQ(files, packages::files_under(examples));
    for (const std::string& file : files)
        EXPECT_TRUE(support::read_file(installed + "/" + file) == support::read_file(examples + "/" + file)) << file;
}

TEST(Deb, ProgramsRunFromTheUnpackedPackageOnItsExamples) {
    std::string root = unpacked();
    std::string work = support::make_temp_dir();
    std::system(("cp -r '" + root + "/usr/share/doc/netclock/examples/.' '" + work + "'").c_str());

    {
        SCOPED_TRACE("logsift in examples/SYSTEM, the example's frozen clock");
        support::RunOptions options;
        options.cwd = work + "/SYSTEM";
        options.env = {{"NETSIM", work + "/logsift.netsim"}};
        support::RunResult packaged = support::run(root + "/usr/bin/logsift", {}, options);
        support::RunResult built = support::run(LOGSIFT_EXE, {}, options);
        EXPECT_EQ(packaged.code, 0) << packages::said(packaged);
        EXPECT_EQ(packaged.err, "");
        EXPECT_EQ(packaged.out, built.out);
        EXPECT_NE(packaged.out.find("\n1.1.110 Network time was changed by ADMIN on connection 12\n"), std::string::npos)
            << packaged.out;
        EXPECT_NE(packaged.out.find("\nNetwork time changes=  3 \n"), std::string::npos) << packaged.out;
    }
    for (const char* program : {"logsift", "clockpush"}) {
        SCOPED_TRACE(std::string(program) + " --version");
        support::RunResult r = support::run(root + "/usr/bin/" + program, {"--version"});
        EXPECT_EQ(r.out, std::string(program) + " " PROJECT_VERSION "\n");
    }
    {
        SCOPED_TRACE("clockpush on a copy of the example workstation");
        support::RunOptions options;
        options.env = {{"NETSIM", work + "/workstation.netsim"}};
        support::RunResult r = support::run(root + "/usr/bin/clockpush", {}, options);
        EXPECT_EQ(r.code, 0) << packages::said(r);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("\nACCOUNTS                3.12  "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" Time Change Successful"), std::string::npos) << r.out;
        std::string after = support::read_file(work + "/workstation.netsim");
        EXPECT_NE(after.find("\nsets = 1\n"), std::string::npos) << after;
    }
}

TEST(Deb, ManualPagesRenderWithoutAWarning) {
    std::string root = unpacked();
    const std::vector<std::string> sections = {"NAME",        "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                               "EXIT STATUS", "ENVIRONMENT", "FILES",   "EXAMPLES",
                                               "NOTES",       "DOS PROGRAMS", "SEE ALSO"};
    for (std::string page : {"clockpush", "logsift"}) {
        SCOPED_TRACE(page);
        support::RunOptions options;
        options.env = {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LC_ALL", "C"}};
        support::RunResult r =
            support::run("man", {"--warnings", "-l", root + "/usr/share/man/man1/" + page + ".1.gz"}, options);
        EXPECT_EQ(r.code, 0) << packages::said(r);
        EXPECT_EQ(r.err, "");
        std::vector<std::string> lines = packages::lines(r.out);
        for (const std::string& section : sections)
            EXPECT_NE(std::find(lines.begin(), lines.end(), section), lines.end()) << section << "\n" << r.out;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("netclock " PROJECT_VERSION " ", 0), 0u) << lines.back();
        EXPECT_NE(r.out.find("NETSIM"), std::string::npos);
    }
}

// A manual page as a terminal shows it: UTF-8, 80 columns, no pager.
support::RunResult rendered(const std::string& page) {
    support::RunOptions options;
    options.env = {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LC_ALL", "C.UTF-8"}};
    return support::run("man", {"--warnings", "-l", page}, options);
}

// The commands of a page's EXAMPLES: its blocks indented deeper than the
// text, with that indent taken off, in order.
std::string example_commands(const std::string& page_text) {
    std::vector<std::string> lines = packages::lines(page_text);
    auto at = std::find(lines.begin(), lines.end(), "EXAMPLES");
    std::string script;
    for (auto line = at == lines.end() ? at : at + 1; line != lines.end(); ++line) {
        if (!line->empty() && (*line)[0] != ' ') break;  // the next section
        const std::string block_indent(14, ' ');
        if (line->rfind(block_indent, 0) == 0) script += line->substr(block_indent.size()) + "\n";
    }
    return script;
}

// What each page's examples print, in this order.
struct PageExamples {
    const char* page;
    std::vector<std::string> shown;
};
const std::vector<PageExamples> page_examples = {
    {"clockpush",
     {"\nACCOUNTS                3.12  ", " Time Change Successful", "\nsets = 1\n",
      // the minimal file's server, ahead of the PC: the backjump warning
      "\nFS1                     3.12  ", " Warning this brackwell will cause the servers"}},
    {"logsift",
     {"Output produced on 03-14-1995 At 17:02:41\n",
      "\n1.1.110 Network time was changed by ADMIN on connection 12\n", "\nNetwork time changes=  3 \n",
      "\nNetwork time changes=  3 \n", "\nOutput produced on 03-14-1995 At 17:02:41\n"}},
};

// The examples of the installed pages under prefix, copied from each page
// and run as a user would: in a shell, in the home folder, with the
// prefix's programs on the path. The files they name are the ones the
// page's install put in place, moved under root (a package unpacked there)
// when root is given.
void run_page_examples(const std::string& prefix, const std::string& root = "") {
    for (const PageExamples& c : page_examples) {
        SCOPED_TRACE(c.page);
        support::RunResult page = rendered(root + prefix + "/share/man/man1/" + c.page + ".1.gz");
        ASSERT_EQ(page.code, 0) << packages::said(page);
        std::string script = example_commands(page.out);
        ASSERT_NE(script, "");
        for (unsigned char byte : script) ASSERT_LT(byte, 0x80u) << "not as typed in a shell:\n" << script;

        const std::string installed = prefix + "/share/doc/netclock/";
        ASSERT_NE(script.find(installed), std::string::npos) << script;
        for (size_t at = script.find(installed); !root.empty() && at != std::string::npos;
             at = script.find(installed, at + root.size() + 1))
            script.insert(at, root);

        std::string home = support::make_temp_dir();
        support::RunOptions options;
        options.cwd = home;
        options.env = {{"HOME", home}, {"PATH", root + prefix + "/bin:/usr/bin:/bin"}};
        options.unset = {"NETSIM"};
        support::RunResult r = support::run("sh", {"-c", script}, options);
        EXPECT_EQ(r.err, "") << script;
        size_t at = 0;
        for (const std::string& text : c.shown) {
            size_t found = r.out.find(text, at);
            ASSERT_NE(found, std::string::npos) << "no " << text << " after byte " << at << " of\n" << r.out << "\nfrom\n" << script;
            at = found + 1;
        }
    }
}

// Each page's examples run as written after installing the package.
TEST(Deb, ManualPageExamplesRunAsWritten) { run_page_examples("/usr", unpacked()); }

// No error, and none of the tags of a program built without Debian's
// hardening or with the compiler's notes left in.
TEST(Deb, LintianFindsNoErrorAndTheProgramsHardened) {
    if (support::run("/bin/sh", {"-c", "command -v lintian"}).code != 0) {
        if (support::in_ci()) FAIL() << "lintian is missing";
        GTEST_SKIP() << "lintian is not installed";
    }
    // Lintian leaves files of its own in the temporary directory: give it one
    // that goes away with the test.
    support::RunOptions options;
    options.env = {{"TMPDIR", support::make_temp_dir()}};
    options.timeout_seconds = 240;
    support::RunResult r = support::run("lintian", {"--fail-on", "error", "-I", "--pedantic", deb}, options);
    EXPECT_EQ(r.code, 0) << packages::said(r);
    for (const std::string& line : packages::lines(r.out)) {
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
        for (const char* tag : {"hardening-no-bindnow", "hardening-no-relro", "hardening-no-fortify-functions",
                                "binary-has-unneeded-section"})
            EXPECT_EQ(line.find(std::string(": ") + tag + " "), std::string::npos) << line;
    }
}

std::string gunzipped(const std::string& path) {
    support::RunResult r = support::run("gzip", {"-d", "-c", path});
    EXPECT_EQ(r.code, 0) << packages::said(r);
    return r.out;
}

// `cmake --install` under a prefix of its own puts in place what the
// package holds under /usr, but for lintian's overrides, which mean
// something only to a package; its manual pages name the prefix's folders,
// and their examples run as written from there.
TEST(Install, InstallsWhatTheDebHoldsForItsPrefix) {
    std::string root = unpacked();
    std::string prefix = support::make_temp_dir() + "/opt-netclock";
    support::RunResult r = support::run(CMAKE_EXE, {"--install", BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(r.code, 0) << packages::said(r);

    std::vector<std::string> packaged;
    for (const std::string& file : packages::files_under(root + "/usr"))
        if (file.rfind("share/lintian/", 0) != 0) packaged.push_back(file);
    const std::vector<std::string> installed = packages::files_under(prefix);
    EXPECT_EQ(installed, packaged);
    // In roff a hyphen is written \-, so that it shows as one a shell takes.
    std::string prefix_in_roff;
    for (char c : prefix) prefix_in_roff += c == '-' ? std::string("\\-") : std::string(1, c);
    for (const std::string& file : installed) {
        SCOPED_TRACE(file);
        if (file.rfind("share/man/", 0) == 0) {
            std::string page = gunzipped(root + "/usr/" + file);
            for (size_t at = page.find("/usr/share/doc/"); at != std::string::npos; at = page.find("/usr/share/doc/", at + 1))
                page.replace(at, 4, prefix_in_roff);
            EXPECT_EQ(gunzipped(prefix + "/" + file), page);
        } else if (file.rfind("share/", 0) == 0) {
            EXPECT_TRUE(support::read_file(prefix + "/" + file) == support::read_file(root + "/usr/" + file));
        }
    }
    run_page_examples(prefix);
}

}  // namespace
