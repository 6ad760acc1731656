// The source tarball: the tree under one folder of the version's name,
// without a build folder or git's own files in it (the DOS zip's SOURCES.ZIP
// holds the same files).
#include <gtest/gtest.h>

#include <set>

#include "packages.h"
#include "support.h"

namespace {

TEST(SourceTarball, HoldsTheTreeWithoutBuildsOrGit) {
    support::RunResult r = support::run("tar", {"-tzf", SOURCE_TARBALL});
    ASSERT_EQ(r.code, 0) << packages::said(r);
    const std::string top = std::string(SOURCE_TOP) + "/";
    std::set<std::string> paths;
    for (const std::string& entry : packages::lines(r.out)) {
        SCOPED_TRACE(entry);
        ASSERT_EQ(entry.rfind(top, 0), 0u);
        std::string path = entry.substr(top.size());
        paths.insert(path);
        std::istringstream parts(path);
        for (std::string part; std::getline(parts, part, '/');) {
            EXPECT_NE(part, ".git");
            EXPECT_NE(part, "build");
            EXPECT_NE(part.rfind("build-", 0), 0u);
            EXPECT_NE(part, "_CPack_Packages");
        }
    }
    for (const char* file : {"CMakeLists.txt", "LICENSE", "README.md", "packaging/README.TXT.in",
                             "examples/workstation.netsim", "examples/SYSTEM/SYS$LOG.ERR", "scripts/test.sh"})
        EXPECT_TRUE(paths.count(file)) << file;
}

}  // namespace
