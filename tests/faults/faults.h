// What the fault tests share: the programs, a folder of the test's own, a
// folder's names, a workstation file read back.
#pragma once
#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "netsim.h"
#include "support.h"

namespace faults {

const std::string logsift_exe = LOGSIFT_EXE;
const std::string clockpush_exe = CLOCKPUSH_EXE;

// A fresh folder (support::make_temp_dir), removed with all it holds when the test is done.
struct TempDir {
    std::string path = support::make_temp_dir();
    TempDir() = default;
    TempDir(TempDir&& other) noexcept : path(std::exchange(other.path, "")) {}
    TempDir& operator=(TempDir&&) = delete;
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

inline std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The workstation file as the simulator reads it on Linux; null when it does
// not parse.
struct Parsed : Workstation {
    // How many of the listed requests are the given one.
    uint32_t listed(ShellRequestCode code) const {
        return static_cast<uint32_t>(std::count(requests, requests + request_count, code));
    }
};

inline std::unique_ptr<Parsed> parsed(const std::string& text) {
    auto p = std::make_unique<Parsed>();
    NetsimError error;
    if (!netsim_parse(text.data(), static_cast<uint32_t>(text.size()), *p, error)) return nullptr;
    return p;
}

// A log of count time-change entries, each after a line of its own.
inline std::string many_entries(int count) {
    std::string log;
    for (int i = 0; i < count; ++i)
        log += "3-14-95 9:05:07 am:    SERVER-3.12-" + std::to_string(i) +
               "\r\n1.1.110 Network time was changed by SUPERVISOR\r\n";
    return log;
}

}  // namespace faults
