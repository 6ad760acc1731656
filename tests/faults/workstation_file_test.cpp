// The workstation file in trouble while clockpush runs on it: it cannot be
// written, its writes fail, another run keeps its lock, it goes away, and
// runs share it. Each run ends with the workstation's code and a message
// naming the file, shows what it printed before, and leaves the file whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "child.h"
#include "faults.h"
#include "scenarios.h"

namespace {

namespace cs = clockpush_scenarios;

const std::string set_made = cs::banner + cs::fs1_report("09:05:07", cs::successful);

struct Folder {
    faults::TempDir temp;
    std::string dir = temp.path;
    std::string path = dir + "/ws.netsim";
    std::string lock = path + ".lock";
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

TEST(WorkstationFile, UnwritableEndsTheRunAndLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        bool lock_there;  // a lock file anyone may open, left by an earlier run
        mode_t dir_mode, file_mode;
        const char* message;  // after "PATH: "; % stands for the lock file
    };
    const Case cases[] = {
        {"folder read-only, no lock yet", false, 0555, 0666, "cannot open the lock file %: Permission denied"},
        {"folder read-only, lock there", true, 0555, 0666, "cannot write beside the workstation file: Permission denied"},
        {"file read-only", false, 0777, 0444, "cannot write the workstation file: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        const std::string text = cs::fs1(cs::behind);
        support::write_file(f.path, text);
        chmod(f.path.c_str(), c.file_mode);
        std::vector<std::string> names{"ws.netsim"};
        if (c.lock_there) {
            support::write_file(f.lock, "");
            chmod(f.lock.c_str(), 0666);
        }
        if (c.lock_there || c.dir_mode == 0777) names.push_back("ws.netsim.lock");
        chmod(f.dir.c_str(), c.dir_mode);

        support::RunOptions options;
        options.env = {{"NETSIM", f.path}};
        options.as_user = unprivileged();
        support::RunResult r = support::run(faults::clockpush_exe, {}, options);
        chmod(f.dir.c_str(), 0755);

        std::string message = c.message;
        if (size_t at = message.find('%'); at != std::string::npos) message.replace(at, 1, f.lock);
        EXPECT_EQ(r.code, 8);
        EXPECT_EQ(r.err, f.path + ": " + message + "\n");
        EXPECT_EQ(r.out, cs::banner);
        EXPECT_EQ(support::read_file(f.path), text);
        EXPECT_EQ(faults::names_in(f.dir), names);
    }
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
        const char* requests;  // recorded before the failing one
        std::string out;       // printed before it
    };
    const Case cases[] = {
        {"disk full", "write", ENOSPC, 0, 0, "cannot write the workstation file: No space left on device", "", cs::banner},
        {"write failing part way", "write", EIO, 10, 0, "cannot write the workstation file: Input/output error", "", cs::banner},
        {"flush to disk failing", "fsync", EIO, 0, 0, "cannot replace the workstation file: Input/output error", "", cs::banner},
        {"rename failing", "rename", EIO, 0, 0, "cannot replace the workstation file: Input/output error", "",
         cs::banner},
        {"disk full at the fourth request", "write", ENOSPC, 0, 3,
         "cannot write the workstation file: No space left on device", "E3:46 F0:01 E3:11", cs::banner},
        // The report comes before the set.
        {"rename failing at the last request", "rename", EIO, 0, 8,
         "cannot replace the workstation file: Input/output error", "E3:46 F0:01 E3:11 E7 E7 E3:C8 E7 E7", set_made},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        const std::string text = cs::fs1(cs::behind);
        support::write_file(f.path, text);
        faults::Spawn spawn{faults::clockpush_exe, {}, faults::fault_env(f.path, c.call, c.error, c.offset, c.skip)};
        spawn.env.push_back({"NETSIM", f.path});
        support::RunResult r = faults::run(spawn);
        EXPECT_EQ(r.code, 8);
        EXPECT_EQ(r.err, f.path + ": " + c.message + "\n");
        EXPECT_EQ(r.out, c.out);
        std::string after = support::read_file(f.path);
        ASSERT_TRUE(faults::parsed(after)) << after;
        EXPECT_EQ(requests_of(after), c.requests);
        if (!*c.requests) EXPECT_EQ(after, text);
        EXPECT_EQ(faults::names_in(f.dir), (std::vector<std::string>{"ws.netsim", "ws.netsim.lock"}));
    }
}

// The test holds the lock as a stuck run would.
struct HeldLock {
    int fd;
    explicit HeldLock(const std::string& lock) : fd(open(lock.c_str(), O_RDWR | O_CREAT, 0666)) {
        flock(fd, LOCK_EX);
    }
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
    HeldLock held(f.lock);
    auto start = std::chrono::steady_clock::now();
    support::RunResult r = faults::run({faults::clockpush_exe, {}, {{"NETSIM", f.path}}}, 30);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.code, 8);
    EXPECT_EQ(r.err, f.path + ": another run has held the lock " + f.lock + " for 10 seconds\n");
    EXPECT_EQ(r.out, cs::banner);
    EXPECT_EQ(support::read_file(f.path), text);
    EXPECT_GE(waited, std::chrono::seconds(10));
    EXPECT_LT(waited, std::chrono::seconds(20));
}

// What happens to the file while the run waits: for the lock of another
// run, or for the key at the backjump warning.
TEST(WorkstationFile, ChangesWhileTheRunWaits) {
    enum class Moment { lock, key };
    struct Case {
        const char* name;
        Moment moment;
        bool remove;
        std::string workstation;
        std::string out;
        int code;
        const char* err;  // after "PATH: "; empty: none
    };
    const std::string warned = cs::banner + cs::fs1_report("09:05:20", "Warning") + cs::warning;
    const Case cases[] = {
        {"lock let go", Moment::lock, false, cs::fs1(cs::behind), set_made, 0, ""},
        {"removed, then the lock let go", Moment::lock, true, cs::fs1(cs::behind), cs::banner, 8,
         "cannot open the workstation file: No such file or directory"},
        {"removed before the key", Moment::key, true, cs::fs1(cs::ahead), warned, 8,
         "cannot open the workstation file: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        support::write_file(f.path, c.workstation);
        HeldLock held(f.lock);
        if (c.moment == Moment::key) held.release();
        faults::Child child({faults::clockpush_exe, {"/b"}, {{"NETSIM", f.path}}, "", faults::Sink::pipe, true});
        if (c.moment == Moment::lock) child.wait_until_holding(f.lock);
        else child.read_until(cs::warning);
        if (c.remove) ASSERT_EQ(unlink(f.path.c_str()), 0);
        held.release();
        child.type(" ");
        support::RunResult r = child.finish();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, *c.err ? f.path + ": " + c.err + "\n" : "");
        if (c.remove) EXPECT_EQ(faults::names_in(f.dir), (std::vector<std::string>{"ws.netsim.lock"}));
        else EXPECT_EQ(faults::parsed(support::read_file(f.path))->sets, 1u);
    }
}

// Runs at the same time take turns request by request. Which of them sets
// the clock depends on the turns; what holds whatever the turns: every run
// agrees the server's clock in the end, the file always parses, and it
// counts every request of every run.
TEST(WorkstationFile, RunsAtOnceEachCountAndNeverTearTheFile) {
    constexpr int rounds = 10, at_once = 4;
    Folder f;
    support::write_file(f.path, cs::fs1(cs::behind));

    std::atomic<bool> running{true};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (running) {
            auto ws = faults::parsed(support::read_file(f.path));
            ++reads;
            uint32_t listed_sets = 0;
            if (ws)
                for (uint16_t i = 0; i < ws->request_count; ++i) listed_sets += ws->requests[i] == request_set_clock;
            if (!ws || listed_sets != ws->sets) ++torn;
        }
    });
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<faults::Child>> runs;
        for (int i = 0; i < at_once; ++i)
            runs.push_back(std::make_unique<faults::Child>(
                faults::Spawn{faults::clockpush_exe, {}, {{"NETSIM", f.path}}}));
        for (auto& run : runs) {
            support::RunResult r = run->finish();
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_TRUE(r.out == set_made || r.out == cs::banner + cs::fs1_report("09:05:09", cs::successful))
                << r.out;
        }
    }
    running = false;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";

    auto ws = faults::parsed(support::read_file(f.path));
    ASSERT_TRUE(ws);
    uint32_t listed_sets = 0;
    for (uint16_t i = 0; i < ws->request_count; ++i) listed_sets += ws->requests[i] == request_set_clock;
    EXPECT_GE(ws->sets, 1u);
    EXPECT_EQ(listed_sets, ws->sets);
    EXPECT_EQ(ws->request_count, 8u * rounds * at_once + ws->sets);  // a run that sets makes one more
    EXPECT_EQ(ws->server_clock.second, 9);
    EXPECT_EQ(faults::names_in(f.dir), (std::vector<std::string>{"ws.netsim", "ws.netsim.lock"}));
}

}  // namespace
