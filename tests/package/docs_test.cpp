// The pages a user reads name the packages this build makes: a version
// changed in the build alone leaves no page naming the files of another.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "support.h"

namespace {

std::string base_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

TEST(Docs, NameThePackagesOfThisBuild) {
    const std::set<std::string> made = {base_name(DEB_FILE), base_name(DOS_ZIP), base_name(SOURCE_TARBALL)};
    std::vector<std::string> pages = {std::string(SOURCE_DIR) + "/README.md"};
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/docs"))
        if (entry.path().extension() == ".md") pages.push_back(entry.path().string());
    // A package's file name: the project's, a version, the rest up to its ending.
    const std::regex package_name(R"(netclock[-_][0-9]+\.[0-9]+\.[0-9]+[-_.][A-Za-z0-9_.-]*\.(deb|zip|tar\.gz))");
    int named = 0;
    for (const std::string& page : pages) {
        const std::string text = support::read_file(page);
        for (std::sregex_iterator m(text.begin(), text.end(), package_name), end; m != end; ++m, ++named)
            EXPECT_TRUE(made.count(m->str())) << base_name(page) << " names " << m->str();
    }
    EXPECT_GT(named, 0) << "the pages name the packages";
}

}  // namespace
