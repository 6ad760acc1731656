/*
 * Runs a batch in DOSBox for a test and brings its results back as files in the folder mounted as
 * C:. run_dosbox writes the lines to RUN.BAT and starts DOSBox through run with dummy SDL drivers
 * and a fresh HOME. The lines of save_errorlevel must come straight after the command they watch,
 * and read_errorlevel reads their file once run_dosbox has returned.
 */
#include "dosbox.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "support.h"

namespace support {

bool dosbox_available() {
    return access("/usr/bin/dosbox", X_OK) == 0 || std::system("command -v dosbox >/dev/null 2>&1") == 0;
}

bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string(ci) != "false" && std::string(ci) != "0";
}

void run_dosbox(const std::string& dir, const std::vector<std::string>& batch_lines, int timeout_seconds,
                long file_size_limit) {
    std::string batch = "@ECHO OFF\r\n";
    for (const auto& line : batch_lines) batch += line + "\r\n";
    write_file(dir + "/RUN.BAT", batch);
    std::string conf_dir = make_temp_dir();
    write_file(conf_dir + "/dosbox.conf", read_file(DOSBOX_CONF));
    RunOptions options;
    options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", conf_dir}};
    options.timeout_seconds = timeout_seconds;
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // The child inherits this limit from the test process, so it is set only after RUN.BAT and the
    // configuration are written. Only the soft limit is lowered, since an ordinary process could
    // not raise a lowered hard limit again.
    if (file_size_limit) {
        rlimit limited = saved;
        if (saved.rlim_cur == RLIM_INFINITY || saved.rlim_cur > static_cast<rlim_t>(file_size_limit))
            limited.rlim_cur = static_cast<rlim_t>(file_size_limit);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    RunResult r;
    try {
        // Without call, control would not come back from RUN.BAT, and the exit after it would not
        // run.
        r = run("dosbox",
                {"-conf", conf_dir + "/dosbox.conf", "-c", "mount c \"" + dir + "\"", "-c", "c:", "-c",
                 "call RUN.BAT", "-c", "exit"},
                options);
    } catch (...) {
        // The limit would otherwise stay on the test process and its later file writes.
        setrlimit(RLIMIT_FSIZE, &saved);
        throw;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::system(("rm -rf '" + conf_dir + "'").c_str());
    // A run killed for its time arrives here as 137 (128 + SIGKILL's 9), so a timeout throws too.
    if (r.code != 0) throw std::runtime_error("dosbox failed (" + std::to_string(r.code) + "): " + r.err);
}

std::string find_mkfs_fat() {
    for (const char* path : {"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat", "/usr/bin/mkfs.fat"})
        if (access(path, X_OK) == 0) return path;
    return std::system("command -v mkfs.fat >/dev/null 2>&1") == 0 ? "mkfs.fat" : "";
}

bool make_floppy(const std::string& mkfs, const std::string& path) {
    return !mkfs.empty() && std::system((mkfs + " -C '" + path + "' 360 >/dev/null").c_str()) == 0;
}

std::vector<std::string> save_errorlevel(const std::string& file) {
    // IF ERRORLEVEL n holds for every level from n up, so the last line
    // appended names the level. Appending, because DOSBox opens the file of a
    // redirection even when the IF does not hold.
    std::vector<std::string> lines;
    // A level above 31 is stored as 31.
    for (int level = 0; level < 32; ++level)
        lines.push_back("IF ERRORLEVEL " + std::to_string(level) + " ECHO " + std::to_string(level) + " >>" + file);
    return lines;
}

int read_errorlevel(const std::string& path) {
    try {
        std::string text = read_file(path);
        // From "0 \r\n1 \r\n2 \r\n" this finds the 2, past the blank that ECHO leaves before the
        // line end; a missing, blank or non-numeric file gives -1.
        size_t end = text.find_last_not_of(" \r\n");
        if (end == std::string::npos) return -1;
        size_t start = text.find_last_of("\n", end);
        return std::stoi(text.substr(start == std::string::npos ? 0 : start + 1));
    } catch (...) {
        return -1;
    }
}

}  // namespace support
