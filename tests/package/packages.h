// What the package tests share: the files of a folder, a text's lines, what
// a tool said.
#pragma once
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace packages {

// The text's lines, split at LF; a CR before the LF stays on the line.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Every regular file under dir, as a path relative to it, sorted.
inline std::vector<std::string> files_under(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) out.push_back(std::filesystem::relative(entry.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

// What a tool's run said, for the message of a failing check.
inline std::string said(const support::RunResult& r) {
    return "exit " + std::to_string(r.code) + "\n" + r.out + r.err;
}

}  // namespace packages
