// The frame of a DOS test: a folder that is drive C: of one DOSBox run, the
// build's .COM files it needs copied in, and the batch being written. A test
// without DOSBox is skipped, except in CI, where it fails.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dosbox.h"
#include "support.h"

namespace support {

class DosTest : public ::testing::Test {
protected:
    // programs: names of .COM files in the build's folder of DOS programs.
    DosTest(std::string bin_dir, std::vector<std::string> programs)
        : bin_dir_(std::move(bin_dir)), programs_(std::move(programs)) {}

    void SetUp() override {
        if (!dosbox_available()) {
            if (in_ci()) FAIL() << "DOSBox is missing";
            GTEST_SKIP() << "DOSBox is not installed";
        }
        dir = make_temp_dir();
        for (const std::string& program : programs_)
            write_file(dir + "/" + program, read_file(bin_dir_ + "/" + program));
    }
    void TearDown() override {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }

    // A batch line, and the lines that keep its ERRORLEVEL in level_file.
    void step(const std::string& command, const std::string& level_file = "") {
        batch.push_back(command);
        if (level_file.empty()) return;
        auto save = save_errorlevel(level_file);
        batch.insert(batch.end(), save.begin(), save.end());
    }
    void run(int timeout_seconds = 120, long file_size_limit = 0) {
        run_dosbox(dir, batch, timeout_seconds, file_size_limit);
    }

    // A floppy image FLOPPY.IMG in dir, mounted as A: by the batch, with
    // room bytes left free on it (FILL.BIN takes the rest). false, the test
    // skipped (in CI: failed), without mkfs.fat (dosfstools).
    bool full_floppy(long room) {
        if (!make_floppy(find_mkfs_fat(), dir + "/FLOPPY.IMG")) {
            if (in_ci()) ADD_FAILURE() << "mkfs.fat (dosfstools) is missing";
            else [] { GTEST_SKIP() << "mkfs.fat (dosfstools) is not installed"; }();
            return false;
        }
        put("FILL.BIN", std::string(static_cast<size_t>(floppy_room - room), 'f'));
        step("IMGMOUNT A C:\\FLOPPY.IMG -t floppy > NUL");
        step("COPY FILL.BIN A:\\ > NUL");
        return true;
    }

    void put(const std::string& name, const std::string& text) { write_file(dir + "/" + name, text); }
    std::string got(const std::string& name) { return read_file(dir + "/" + name); }
    int level(const std::string& name) { return read_errorlevel(dir + "/" + name); }

    std::string dir;                 // drive C:
    std::vector<std::string> batch;  // RUN.BAT's lines

private:
    std::string bin_dir_;
    std::vector<std::string> programs_;
};

}  // namespace support
