#include "support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

namespace {

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A test may have taken the rights away from a folder it made (a read-only
// workstation folder); give them back so that the folder can go.
void give_rights_back(const std::string& path) {
    struct stat st;
    // lstat does not follow symbolic links, so a link to a folder outside the tree is left alone,
    // as chmod would otherwise change the link's target.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // This must come before the listing, since a folder without read and search rights cannot be
    // walked.
    chmod(path.c_str(), 0700);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) give_rights_back(entry.path());
}

void remove_tree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    // A path that is already gone is not an error here, so a test may delete its own folder.
    if (!ec) return;
    give_rights_back(path);
    std::filesystem::remove_all(path, ec);
}

// Every folder make_temp_dir hands out goes away again, whatever the test
// did with it and however it ended: one made during a test when that test
// ends (passed, failed or skipped), any other (a suite's set-up) when the
// test program ends. Only the process that made a folder removes it, never
// a forked child.
class TempDirs : public ::testing::EmptyTestEventListener {
public:
    void add(const std::string& path) {
        std::lock_guard<std::mutex> hold(mutex_);
        (in_test_ ? test_ : program_).push_back({path, getpid()});
    }

private:
    struct Made {
        std::string path;
        pid_t owner;
    };

    void OnTestStart(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> hold(mutex_);
        in_test_ = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override { remove(test_); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        remove(test_);
        remove(program_);
    }

    void remove(std::vector<Made>& list) {
        std::vector<Made> made;
        {
            // The list is taken over under the lock and deleted after the lock is released, so
            // slow disk work never blocks add. The swap also leaves the list empty, so a later
            // call does not handle the same folders twice.
            std::lock_guard<std::mutex> hold(mutex_);
            made.swap(list);
            in_test_ = false;
        }
        for (const Made& m : made)
            if (m.owner == getpid()) remove_tree(m.path);
    }

    std::mutex mutex_;
    bool in_test_ = false;
    std::vector<Made> test_, program_;
};

// Registered before main runs, so that it sees the first test start;
// googletest owns and deletes it.
TempDirs& temp_dirs() {
    static TempDirs* dirs = [] {
        auto* made = new TempDirs;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    return *dirs;
}
const bool temp_dirs_registered = (temp_dirs(), true);

// The folders of one test program live in a home of its own under the base
// (netclock-test-XXXXXX), which holds an owner file locked for as long as
// the program runs. A program that is killed (ctest ends it for its time)
// cannot clean up; its lock goes with it, and the next test program to
// start under the same base takes the home away. The owner file is locked
// before the program's number is written in it, so an empty one is a home
// being made, never one left behind.
constexpr char home_prefix[] = "netclock-test-";
constexpr char owner_file[] = "/.owner";

void take_away_left_homes(const std::string& base) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(home_prefix, 0) != 0 || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
        const std::string home = entry.path().string();
        int fd = ::open((home + owner_file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;  // being made, or not ours
        struct stat st;
        bool left = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && st.st_size > 0 &&
                    st.st_uid == geteuid();
        if (left) remove_tree(home);
        ::close(fd);
    }
}

// Where the folders go: $TMPDIR, else /tmp.
std::string temp_base() {
    const char* tmpdir = std::getenv("TMPDIR");
    struct stat st;
    if (tmpdir && *tmpdir && stat(tmpdir, &st) == 0 && S_ISDIR(st.st_mode)) return tmpdir;
    return "/tmp";
}

// The program's home under base, made (and the left ones swept) on first use.
class Homes {
public:
    std::string under(const std::string& base) {
        std::lock_guard<std::mutex> hold(mutex_);
        for (const Home& h : homes_)
            if (h.base == base && h.owner == getpid()) return h.path;
        take_away_left_homes(base);
        std::string path = base + "/" + home_prefix + "XXXXXX";
        if (!mkdtemp(&path[0])) throw std::runtime_error("mkdtemp failed in " + base);
        chmod(path.c_str(), 0755);  // tests that run as another user enter their folders
        int fd = ::open((path + owner_file).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path + owner_file);
        const std::string pid = std::to_string(getpid()) + "\n";
        if (write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size()))
            throw std::runtime_error("cannot write " + path + owner_file);
        homes_.push_back({base, path, getpid()});  // the descriptor stays open: the lock with it
        return path;
    }
    ~Homes() {  // at the program's end, after the last test's folders went
        for (const Home& h : homes_)
            if (h.owner == getpid()) remove_tree(h.path);
    }

private:
    struct Home {
        std::string base, path;
        pid_t owner;
    };
    std::mutex mutex_;
    std::vector<Home> homes_;
};

Homes& homes() {
    static Homes made;
    return made;
}

}  // namespace

RunResult run(const std::string& exe, const std::vector<std::string>& args, const RunOptions& options) {
    int out_pipe[2], err_pipe[2], in_pipe[2];
    if (pipe(out_pipe) || pipe(err_pipe) || pipe(in_pipe)) throw std::runtime_error("pipe failed");

    std::vector<std::string> argv_text;
    if (!options.as_user.empty()) {
        // setpriv drops every privilege root has, so permission bits count.
        // The user's own primary group: a user's name need not name a group.
        const passwd* user = getpwnam(options.as_user.c_str());
        if (!user) throw std::runtime_error("no user " + options.as_user);
        argv_text = {"setpriv", "--reuid=" + std::to_string(user->pw_uid),
                     "--regid=" + std::to_string(user->pw_gid), "--clear-groups",
                      "--pdeathsig=KILL", "--"};  // a change of user clears the one set below
    }
    argv_text.push_back(exe);
    argv_text.insert(argv_text.end(), args.begin(), args.end());

    const pid_t test = getpid();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The program ends with the test that runs it, however the test
        // ends: killed for its time, nothing else would end a DOSBox.
        // A group of its own, so that at the run's own time limit what it
        // started goes with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != test) _exit(127);
        setpgid(0, 0);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        for (const auto& name : options.unset) unsetenv(name.c_str());
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        if (options.feed_input) {
            dup2(in_pipe[0], 0);
        } else {
            int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, 0);
        }
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]})
            close(fd);
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid);  // as the child does, whichever of the two comes first
    close(out_pipe[1]);
    close(err_pipe[1]);
    close(in_pipe[0]);

    // Feed the input and gather both outputs at once, so no pipe fills up.
    set_nonblocking(in_pipe[1]);
    size_t fed = 0;
    if (!options.feed_input || options.input.empty()) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
    }
    RunResult result{"", "", -1};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        pollfd fds[3];
        int n = 0;
        int out_at = -1, err_at = -1, in_at = -1;
        if (out_open) { fds[n] = {out_pipe[0], POLLIN, 0}; out_at = n++; }
        if (err_open) { fds[n] = {err_pipe[0], POLLIN, 0}; err_at = n++; }
        if (in_pipe[1] >= 0) { fds[n] = {in_pipe[1], POLLOUT, 0}; in_at = n++; }
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, n, left) < 0 && errno != EINTR) break;
        char buffer[65536];
        auto drain = [&](int at, int fd, std::string& into, bool& open) {
            if (at < 0 || !(fds[at].revents & (POLLIN | POLLHUP | POLLERR))) return;
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0) into.append(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EAGAIN) open = false;
        };
        drain(out_at, out_pipe[0], result.out, out_open);
        drain(err_at, err_pipe[0], result.err, err_open);
        if (in_at >= 0 && (fds[in_at].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = write(in_pipe[1], options.input.data() + fed, options.input.size() - fed);
            if (put > 0) fed += static_cast<size_t>(put);
            if (put < 0 || fed == options.input.size()) {
                close(in_pipe[1]);
                in_pipe[1] = -1;
            }
        }
    }
    if (in_pipe[1] >= 0) close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string make_temp_dir(const std::string& base) {
    std::string path = homes().under(base.empty() ? temp_base() : base) + "/XXXXXX";
    if (!mkdtemp(&path[0])) throw std::runtime_error("mkdtemp failed");
    temp_dirs().add(path);
    chmod(path.c_str(), 0755);
    return path;
}

WhenGone::WhenGone(const std::vector<std::string>& argv) {
    std::vector<std::string> words = {"/bin/sh", "-c", "cat >/dev/null; exec \"$@\"", "sh"};
    words.insert(words.end(), argv.begin(), argv.end());
    std::vector<char*> args;  // made before the fork: the child only calls what is safe there
    for (auto& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    int ends[2];
    if (argv.empty() || pipe2(ends, O_CLOEXEC) != 0) return;
    pid_t child = fork();
    if (child == 0) {
        if (fork() != 0) _exit(0);  // the watcher is init's, not the test's
        setsid();
        int null = ::open("/dev/null", O_RDWR);
        dup2(ends[0], 0), dup2(null, 1), dup2(null, 2);
        for (int fd = 3; fd < 1024; ++fd) close(fd);  // ctest's pipes among them: ctest waits for no watcher
        execv(args[0], args.data());
        _exit(1);
    }
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return;
    }
    waitpid(child, nullptr, 0);
    end_ = ends[1];
}

WhenGone::~WhenGone() {
    if (end_ >= 0) close(end_);
}

bool runs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name_end = stat.rfind(')');  // the state follows the program's name, which may hold anything
    return in && name_end != std::string::npos && stat.compare(name_end, 4, ") Z ") != 0;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << bytes;
}

std::string crlf_to_lf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Only a carriage return directly before a line feed is dropped: "a\r\nb" becomes "a\nb",
    // "\r\r\n" becomes "\r\n", and a lone or final "\r" stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

}  // namespace support
