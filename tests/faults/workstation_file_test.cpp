// The workstation file in trouble while clockpush runs on it: it cannot be
// written, its writes fail, another run keeps its lock, it goes away or is
// replaced, runs share it under its names, and runs are ended by signals.
// Each run ends with the workstation's code and a message naming the file,
// shows what it printed before, and leaves the file whole with nothing
// beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "child.h"
#include "faults.h"
#include "scenarios.h"
#include "workstation_file.h"

namespace {

namespace cs = clockpush_scenarios;

const std::string set_made = cs::banner + cs::fs1_report("09:05:07", cs::successful);
// What every line of the run on standard error begins with.
const std::string told = "clockpush: ";

struct Folder {
    faults::TempDir temp;
    std::string dir = temp.path;
    std::string path = dir + "/ws.netsim";
    std::string other = dir + "/other.netsim";  // a second name, when the case makes one
};

std::string requests_of(const std::string& text) {
    size_t at = text.find("\nrequests = ");
    if (at == std::string::npos) return "";
    at += 12;
    return text.substr(at, text.find('\n', at) - at);
}

// Root passes every mode check: the run then goes as a user that the modes
// keep out.
std::string unprivileged() { return geteuid() == 0 ? "nobody" : ""; }

// The message names what is at fault: the file, or the folder that takes
// its new copy, also when the name is a symlink from another folder.
TEST(WorkstationFile, UnwritableEndsTheRunAndLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        mode_t dir_mode, file_mode;
        bool through_symlink;  // NETSIM names a link in a folder of its own
        const char* message;   // after "NAME: ", NAME the file's folder where it ends in "folder"
    };
    const Case cases[] = {
        {"folder read-only", 0555, 0666, false, "cannot write the workstation file's new copy in this folder"},
        {"folder read-only, through a symlink", 0555, 0666, true,
         "cannot write the workstation file's new copy in this folder"},
        {"file read-only", 0777, 0444, false, "cannot write the workstation file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        faults::TempDir links;
        const std::string text = cs::fs1(cs::behind);
        support::write_file(f.path, text);
        const std::string name = c.through_symlink ? links.path + "/ws.netsim" : f.path;
        if (c.through_symlink) std::filesystem::create_symlink(f.path, name);
        chmod(f.path.c_str(), c.file_mode);
        chmod(f.dir.c_str(), c.dir_mode);

        support::RunOptions options;
        options.env = {{"NETSIM", name}};
        options.as_user = unprivileged();
        support::RunResult r = support::run(faults::clockpush_exe, {}, options);
        chmod(f.dir.c_str(), 0755);

        const bool folder = std::string(c.message).find("folder") != std::string::npos;
        EXPECT_EQ(r.code, 8);
        EXPECT_EQ(r.err, told + (folder ? f.dir : name) + ": " + c.message + ": Permission denied\n");
        EXPECT_EQ(r.out, cs::banner);
        EXPECT_EQ(support::read_file(f.path), text);
        EXPECT_EQ(faults::names_in(f.dir), std::vector<std::string>{"ws.netsim"});
    }
}

// A folder that the run may not read cannot be flushed after the rename,
// and the rewrite goes on without it.
TEST(WorkstationFile, FolderThatMayNotBeReadStillTakesTheRewrite) {
    Folder f;
    support::write_file(f.path, cs::fs1(cs::behind));
    chmod(f.path.c_str(), 0666);
    chmod(f.dir.c_str(), 0333);
    support::RunOptions options;
    options.env = {{"NETSIM", f.path}};
    options.as_user = unprivileged();
    support::RunResult r = support::run(faults::clockpush_exe, {}, options);
    chmod(f.dir.c_str(), 0755);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, set_made);
    EXPECT_EQ(requests_of(support::read_file(f.path)), "E3:46 F0:01 E3:11 E7 E7 E3:C8 E7 E7 E3:CA");
    EXPECT_EQ(faults::names_in(f.dir), std::vector<std::string>{"ws.netsim"});
}

// The new text is written beside the file and renamed over it: whatever
// step fails, the file holds what the requests before recorded, and no
// half-written copy is left.
TEST(WorkstationFile, FailedRewriteKeepsTheLastWholeFile) {
    struct Case {
        const char* name;
        const char* call;
        int error;
        long offset, skip;
        const char* message;
        const char* requests;  // recorded before the failing one (and by it, once renamed)
        std::string out;       // printed before it
        bool at_folder = false;  // the call fails on the file's folder
    };
    const std::string text = cs::fs1(cs::behind);
    const Case cases[] = {
        {"disk full", "write", ENOSPC, 0, 0, "cannot write the workstation file: disk full (error 61)", "",
         cs::banner},
        {"write failing part way", "write", EIO, 10, 0, "cannot write the workstation file: Input/output error",
         "", cs::banner},
        {"flush to disk failing", "fsync", EIO, 0, 0, "cannot replace the workstation file: Input/output error",
         "", cs::banner},
        {"rename failing", "rename", EIO, 0, 0, "cannot replace the workstation file: Input/output error", "",
         cs::banner},
        {"mode of the new copy refused", "fchmod", EPERM, 0, 0,
         "cannot write the workstation file: Operation not permitted", "", cs::banner},
        // Flushed in turn: the first request's copy and folder, the second's
        // copy, and then its folder fails, after the rename: the second
        // request's file stands, whole, and the run ends.
        {"flush of the folder failing at the second request", "fsync", EIO, 0, 3,
         "cannot replace the workstation file: Input/output error", "E3:46 F0:01", cs::banner, true},
        {"disk full at the fourth request", "write", ENOSPC, 0, 3,
         "cannot write the workstation file: disk full (error 61)", "E3:46 F0:01 E3:11", cs::banner},
        // The report comes before the set.
        {"rename failing at the last request", "rename", EIO, 0, 8,
         "cannot replace the workstation file: Input/output error", "E3:46 F0:01 E3:11 E7 E7 E3:C8 E7 E7", set_made},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        support::write_file(f.path, text);
        faults::Spawn spawn{faults::clockpush_exe, {},
                            faults::fault_env(c.at_folder ? f.dir : f.path, c.call, c.error, c.offset, c.skip)};
        spawn.env.push_back({"NETSIM", f.path});
        support::RunResult r = faults::run(spawn);
        EXPECT_EQ(r.code, 8);
        EXPECT_EQ(r.err, told + f.path + ": " + c.message + "\n");
        EXPECT_EQ(r.out, c.out);
        std::string after = support::read_file(f.path);
        ASSERT_TRUE(faults::parsed(after)) << after;
        EXPECT_EQ(requests_of(after), c.requests);
        if (!*c.requests) EXPECT_EQ(after, text);
        EXPECT_EQ(faults::names_in(f.dir), std::vector<std::string>{"ws.netsim"});
    }
}

// Under a file-size limit (ulimit -f) that the rewrite passes, the run is not
// ended by SIGXFSZ: the write is refused (EFBIG), and the run ends with the
// workstation's code and its reason, the file as it was.
TEST(WorkstationFile, FileSizeLimitEndsTheRunAndLeavesTheFileAsItWas) {
    Folder f;
    const std::string text = "shell = loaded\nserver_offset = -2\n";
    support::write_file(f.path, text);
    faults::Spawn spawn{faults::clockpush_exe, {}, {{"NETSIM", f.path}}};
    spawn.file_size_limit = static_cast<long>(text.size()) + 10;  // less than the first request adds
    faults::Child child(spawn);
    support::RunResult r = child.finish();
    EXPECT_TRUE(WIFEXITED(child.status)) << "status " << child.status;
    EXPECT_EQ(r.code, 8);
    EXPECT_EQ(r.err, told + f.path + ": cannot write the workstation file: File too large\n");
    EXPECT_EQ(r.out, cs::banner);
    EXPECT_EQ(support::read_file(f.path), text);
    EXPECT_EQ(faults::names_in(f.dir), std::vector<std::string>{"ws.netsim"});
}

// The test holds the file's lock as a stuck run would.
struct HeldLock {
    int fd;
    explicit HeldLock(const std::string& path) : fd(open(path.c_str(), O_RDONLY)) { flock(fd, LOCK_EX); }
    void release() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    ~HeldLock() { release(); }
};

TEST(WorkstationFile, LockHeldTooLongEndsTheRun) {
    Folder f;
    const std::string text = cs::fs1(cs::behind);
    support::write_file(f.path, text);
    HeldLock held(f.path);
    auto start = std::chrono::steady_clock::now();
    support::RunResult r = faults::run({faults::clockpush_exe, {}, {{"NETSIM", f.path}}}, 30);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.code, 8);
    EXPECT_EQ(r.err, told + f.path + ": another run has held the lock on the workstation file for 10 seconds\n");
    EXPECT_EQ(r.out, "");  // it waited to read the file at its start
    EXPECT_EQ(support::read_file(f.path), text);
    EXPECT_EQ(faults::names_in(f.dir), (std::vector<std::string>{"ws.netsim"}));
    EXPECT_GE(waited, std::chrono::seconds(10));
    EXPECT_LT(waited, std::chrono::seconds(20));
}

// What happens to the file while the run waits: for the lock of another run
// (at its start, or at a request after the key at the backjump warning), or
// for the key itself. A file renamed over the name while the run waits is
// the one it then reads, as another run's rewrite would leave it.
TEST(WorkstationFile, ChangesWhileTheRunWaits) {
    enum class Moment { lock_at_start, lock_after_key, key };
    enum class Change { none, remove, replace };
    struct Case {
        const char* name;
        Moment moment;
        Change change;
        std::string out;
        int code;
        const char* err;  // after "PATH: "; empty: none
        uint32_t sets;    // in the file afterwards
    };
    const std::string warned = cs::banner + cs::fs1_report("09:05:20", "Warning") + cs::warning;
    const char* gone = "cannot open the workstation file: No such file or directory";
    const Case cases[] = {
        {"lock let go at the start", Moment::lock_at_start, Change::none, set_made, 0, "", 1},
        {"removed, then the lock let go at the start", Moment::lock_at_start, Change::remove, "", 8, gone, 0},
        {"replaced, then the lock let go at the start", Moment::lock_at_start, Change::replace, set_made, 0, "", 6},
        {"lock let go after the key", Moment::lock_after_key, Change::none,
         warned + cs::fs1_report("09:05:09", cs::successful), 0, "", 1},
        {"removed, then the lock let go after the key", Moment::lock_after_key, Change::remove, warned, 8, gone, 0},
        {"replaced, then the lock let go after the key", Moment::lock_after_key, Change::replace,
         warned + cs::fs1_report("09:05:09", cs::successful), 0, "", 6},
        {"removed before the key", Moment::key, Change::remove, warned, 8, gone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        const std::string workstation = cs::fs1(c.moment == Moment::lock_at_start ? cs::behind : cs::ahead);
        support::write_file(f.path, workstation);
        std::optional<HeldLock> held;
        if (c.moment == Moment::lock_at_start) held.emplace(f.path);
        std::vector<std::string> args;
        if (c.moment != Moment::lock_at_start) args = {"/b"};
        faults::Child child({faults::clockpush_exe, args, {{"NETSIM", f.path}}, "", faults::Sink::pipe, true});
        if (c.moment != Moment::lock_at_start) child.read_until(cs::warning);
        if (c.moment == Moment::lock_after_key) {
            held.emplace(f.path);
            child.type(" ");
        }
        if (c.moment != Moment::key) child.wait_until_holding(f.path);
        if (c.change == Change::remove) ASSERT_EQ(unlink(f.path.c_str()), 0);
        if (c.change == Change::replace) {
            std::string replaced = workstation;
            replaced.replace(replaced.find("sets = 0"), 8, "sets = 5");
            support::write_file(f.path + ".new", replaced);
            ASSERT_EQ(rename((f.path + ".new").c_str(), f.path.c_str()), 0);
        }
        held.reset();
        if (c.moment == Moment::key) child.type(" ");
        support::RunResult r = child.finish();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, *c.err ? told + f.path + ": " + c.err + "\n" : "");
        if (c.change == Change::remove) {
            EXPECT_EQ(faults::names_in(f.dir), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(faults::names_in(f.dir), (std::vector<std::string>{"ws.netsim"}));
        auto ws = faults::parsed(support::read_file(f.path));
        ASSERT_TRUE(ws);
        EXPECT_EQ(ws->sets, c.sets);
    }
}

// Runs at the same time take turns request by request, on any name of the
// file. Which of them sets the clock depends on the turns; what holds
// whatever the turns: every run agrees the server's clock in the end, the
// file always parses, it counts every request of every run, however many
// runs it has recorded, and nothing is left beside it. A reader that takes
// no lock sees the file whole while each rewrite renames a new one over it.
TEST(WorkstationFile, RunsAtOnceEachCountAndNeverTearTheFile) {
    enum class Names { one, symlink };
    struct Case {
        const char* name;
        Names names;
        int rounds;
    };
    constexpr int at_once = 4;
    const Case cases[] = {
        {"one name, 300 runs: the file past 8 KiB", Names::one, 75},
        {"half of the runs through a symlink", Names::symlink, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        support::write_file(f.path, cs::fs1(cs::behind));
        std::vector<std::string> names{"ws.netsim"};
        if (c.names == Names::symlink) std::filesystem::create_symlink("ws.netsim", f.other);
        if (c.names != Names::one) names.insert(names.begin(), "other.netsim");

        std::atomic<bool> running{true};
        std::atomic<int> reads{0}, torn{0};
        std::thread reader([&] {
            while (running) {
                auto ws = faults::parsed(support::read_file(f.path));
                ++reads;
                if (!ws || ws->listed(request_set_clock) != ws->sets) ++torn;
            }
        });
        int failed = 0;
        for (int round = 0; round < c.rounds && !failed; ++round) {
            std::vector<std::unique_ptr<faults::Child>> runs;
            for (int i = 0; i < at_once; ++i) {
                const std::string& name = c.names != Names::one && i % 2 ? f.other : f.path;
                runs.push_back(std::make_unique<faults::Child>(faults::Spawn{faults::clockpush_exe, {}, {{"NETSIM", name}}}));
            }
            for (auto& run : runs) {
                support::RunResult r = run->finish();
                EXPECT_EQ(r.code, 0) << "round " << round << ": " << r.err;
                EXPECT_TRUE(r.out == set_made || r.out == cs::banner + cs::fs1_report("09:05:09", cs::successful))
                    << r.out;
                failed += r.code != 0;
            }
        }
        running = false;
        reader.join();
        EXPECT_GT(reads, 0);
        EXPECT_EQ(torn, 0) << "of " << reads << " reads";

        const std::string text = support::read_file(f.path);
        auto ws = faults::parsed(text);
        ASSERT_TRUE(ws);
        EXPECT_GE(ws->sets, 1u);
        EXPECT_EQ(ws->listed(request_set_clock), ws->sets);
        EXPECT_EQ(ws->request_count, 8u * c.rounds * at_once + ws->sets);  // a run that sets makes one more
        EXPECT_EQ(ws->server_clock.second, 9);
        if (c.names == Names::one) EXPECT_GT(text.size(), 8192u);  // past what NETSIM.COM holds
        if (c.names != Names::one) EXPECT_EQ(support::read_file(f.other), text);
        EXPECT_EQ(faults::names_in(f.dir), names);
    }
}

// A folder in memory (tmpfs) where the machine has one and TMPDIR names no
// other place: a crowd's thousands of rewrites then cost no flushes to a disk.
struct MemoryFolder {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string path = support::make_temp_dir(!(tmpdir && *tmpdir) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "");
};

// A crowd: 2,000 runs of clockpush /i started at once on one file. Each
// waits its turn at every request while the others come and go, however
// long the queue grows, and none gives up: every run ends 0 and the file
// lists every request of every run.
TEST(WorkstationFile, ACrowdOfRunsIsServedInFull) {
    constexpr int crowd = 2000;
    MemoryFolder f;
    ASSERT_FALSE(f.path.empty());
    const std::string path = f.path + "/ws.netsim", errors = f.path + "/errors";
    support::write_file(path, cs::fs1(cs::behind));
    const std::string netsim = "NETSIM=" + path;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "NETSIM=", 7) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(netsim.c_str()));
    env.push_back(nullptr);
    std::string exe = faults::clockpush_exe, invisible = "/i";
    char* argv[] = {&exe[0], &invisible[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<pid_t> pids;
    for (int i = 0; i < crowd; ++i) {
        pid_t pid;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, env.data()) != 0) break;
        pids.push_back(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::map<int, int> codes;  // exit code (or 128 + signal): how many runs
    for (pid_t pid : pids) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ++codes[WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)];
    }
    ASSERT_EQ(pids.size(), static_cast<size_t>(crowd));
    EXPECT_EQ(codes, (std::map<int, int>{{0, crowd}}));
    EXPECT_EQ(support::read_file(errors), "");
    auto ws = faults::parsed(support::read_file(path));
    ASSERT_TRUE(ws);
    EXPECT_GE(ws->sets, 1u);
    EXPECT_EQ(ws->listed(request_set_clock), ws->sets);
    EXPECT_EQ(ws->request_count, 8u * crowd + ws->sets);
    EXPECT_EQ(faults::names_in(f.path), (std::vector<std::string>{"errors", "ws.netsim"}));
}

// Runs ended by a signal from outside while one of them writes its new copy
// beside the file (its flush to disk is slow): the signal waits until the
// copy has replaced the file, and nothing is left beside it. A signal that
// the parent ignored stays ignored, and the runs end as without it.
TEST(WorkstationFile, RunsEndedBySignalsLeaveNothingBesideTheFile) {
    struct Case {
        const char* name;
        int signal;
        bool ignored;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGINT", SIGINT, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGTERM ignored by the parent", SIGTERM, true},
    };
    constexpr int at_once = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        support::write_file(f.path, cs::fs1(cs::behind));
        std::vector<std::unique_ptr<faults::Child>> runs;
        for (int i = 0; i < at_once; ++i) {
            faults::Spawn spawn{faults::clockpush_exe, {},
                                faults::fault_env(f.path, "fsync", 0, 0, 0, /*times*/ 1, /*wait_ms*/ 300)};
            spawn.env.push_back({"NETSIM", f.path});
            if (c.ignored) spawn.ignored = {c.signal};
            runs.push_back(std::make_unique<faults::Child>(spawn));
        }
        // A copy beside the file (its name, the copy mark and six
        // characters more): a run is between writing it and the rename.
        auto copy_beside = [&] {
            const std::string copy = std::string("ws.netsim") + workstation_copy_mark;
            for (const std::string& name : faults::names_in(f.dir))
                if (name.size() == copy.size() + 6 && name.rfind(copy, 0) == 0) return true;
            return false;
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!copy_beside() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(copy_beside());
        for (auto& run : runs) kill(run->pid, c.signal);

        int ended_by_it = 0;
        for (auto& run : runs) {
            support::RunResult r = run->finish();
            if (c.ignored) EXPECT_EQ(r.code, 0) << r.err;
            else EXPECT_TRUE(r.code == 128 + c.signal || r.code == 0) << r.code << " " << r.err;
            ended_by_it += r.code == 128 + c.signal;
        }
        EXPECT_EQ(ended_by_it, c.ignored ? 0 : at_once);
        EXPECT_EQ(faults::names_in(f.dir), (std::vector<std::string>{"ws.netsim"}));
        auto ws = faults::parsed(support::read_file(f.path));
        ASSERT_TRUE(ws);
        EXPECT_EQ(ws->listed(request_set_clock), ws->sets);
        if (c.ignored) EXPECT_EQ(ws->request_count, 8u * at_once + ws->sets);
        else EXPECT_GE(ws->request_count, 1u);  // the request whose copy was being written
    }
}

// Runs killed by SIGKILL at random moments. No run can hold that signal
// off: one killed between writing its copy and the rename leaves the copy
// beside the file, and a later run's rewrite removes it. The file parses
// after every kill, its requests never go back, and after one more run
// nothing is left beside it. Each rewrite's flush of its copy takes 2 ms
// (the shim), so that the copy stands for most of a run on a fast machine
// as on a slow one; the kills fall at random within the length of a run
// measured here.
TEST(WorkstationFile, RunsKilledAtRandomLeaveNoCopyForGood) {
    constexpr int rounds = 50, at_once = 6;
    Folder f;
    support::write_file(f.path, cs::fs1(cs::behind));
    faults::Spawn spawn{faults::clockpush_exe, {"/i"}, faults::fault_env(f.path, "fsync", 0, 0, 0, -1, 2)};
    spawn.env.push_back({"NETSIM", f.path});
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(faults::run(spawn).code, 0);
    const auto run_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", a run " + std::to_string(run_us) + " us");
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, run_us);
    const std::string copy = std::string("ws.netsim") + workstation_copy_mark;
    uint32_t requests = 0;
    int rounds_that_left_a_copy = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<long> kill_at;
        for (int i = 0; i < at_once; ++i) kill_at.push_back(moment(random));
        std::sort(kill_at.begin(), kill_at.end());
        std::vector<std::unique_ptr<faults::Child>> runs;
        started = std::chrono::steady_clock::now();
        for (int i = 0; i < at_once; ++i) runs.push_back(std::make_unique<faults::Child>(spawn));
        for (int i = 0; i < at_once; ++i) {
            std::this_thread::sleep_until(started + std::chrono::microseconds(kill_at[i]));
            kill(runs[i]->pid, SIGKILL);
        }
        for (auto& run : runs) {
            support::RunResult r = run->finish();
            EXPECT_TRUE(r.code == 128 + SIGKILL || r.code == 0) << r.code << " " << r.err;
        }
        auto ws = faults::parsed(support::read_file(f.path));
        ASSERT_TRUE(ws) << "round " << round;
        EXPECT_GE(ws->request_count, requests) << "round " << round;
        requests = ws->request_count;
        for (const std::string& name : faults::names_in(f.dir))
            if (name.rfind(copy, 0) == 0) {
                ++rounds_that_left_a_copy;
                break;
            }
    }
    EXPECT_GT(rounds_that_left_a_copy, 0) << "no kill fell between a copy and its rename";

    support::RunResult r = faults::run({faults::clockpush_exe, {"/i"}, {{"NETSIM", f.path}}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(faults::names_in(f.dir), std::vector<std::string>{"ws.netsim"});
    auto ws = faults::parsed(support::read_file(f.path));
    ASSERT_TRUE(ws);
    EXPECT_GT(ws->request_count, requests);
}

}  // namespace
