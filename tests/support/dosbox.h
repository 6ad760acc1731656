// Running DOS programs in DOSBox, headless, for the DOS end-to-end tests.
#pragma once
#include <string>
#include <vector>

namespace support {

bool dosbox_available();

// True when a missing DOSBox must fail the tests instead of skipping them.
bool in_ci();

// Runs the lines of a batch file in DOSBox with drive C: mounted on dir and
// C:\ current, and returns when DOSBox has ended. Lines use DOS syntax; the
// batch file is written as RUN.BAT (CR LF) into dir. Throws when DOSBox does
// not end within the time.
// file_size_limit, when not 0: the most bytes DOSBox may write to any one
// file (a program that goes on writing into a full disk image has made
// DOSBox grow the image without end).
void run_dosbox(const std::string& dir, const std::vector<std::string>& batch_lines,
                int timeout_seconds = 120, long file_size_limit = 0);

// dosfstools' mkfs.fat, which is often outside an ordinary user's PATH;
// empty when it is missing.
std::string find_mkfs_fat();

// A 360 KB FAT floppy image at path, 354 clusters of 1,024 bytes free;
// false when it could not be made.
constexpr long floppy_room = 354 * 1024;
bool make_floppy(const std::string& mkfs, const std::string& path);

// Batch lines that store the ERRORLEVEL of the command before them in file
// (an 8.3 name) as decimal text, for levels 0 to 31.
std::vector<std::string> save_errorlevel(const std::string& file);

// The level that save_errorlevel stored, or -1.
int read_errorlevel(const std::string& path);

}  // namespace support
