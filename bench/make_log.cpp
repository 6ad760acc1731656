// Writes a server error log for the benchmark, in one of its shapes: entries
// as a NetWare 3.12 server writes them (a header line with date, time and
// message number, then one to three message lines, CR LF line ends).
//
//   make_log [--shape NAME] FILE BYTES [SEED [HOLE]]
//
// The shapes (default bench):
//   bench         messages that begin with words, one entry in a thousand a
//                 time change, and five message lines of 12 to 32 KB
//   netware       every message line begins 1.1.NN, as NetWare 3.x writes
//                 it; some entries have an indented second line; one entry
//                 in a thousand a time change (1.1.110)
//   netware-1pc   the same, one entry in a hundred a time change
//   netware-30pc  the same, three in ten
//   words         messages that begin with words, with dotted numbers and
//                 "1." inside the lines; one in a thousand a time change
//   short         lines of two printable bytes, one line in 25,000 a time
//                 change (as many a megabyte as in netware), never two in a
//                 row
//   long          message lines of 2,000 bytes (packet dumps, half of them
//                 going on in a second such line); one entry in a thousand
//                 a time change
//   high          message lines of 1.1.NN and then bytes 80h to FFh (code
//                 page 437's letters and box drawing); one in a thousand a
//                 time change
//   hole          the netware log with a hole of NUL bytes half its size
//
// With HOLE, the log of a server that crashed: once an eighth of the file
// is written, a hole of HOLE NUL bytes between two entries, then entries up
// to the size. The same arguments give the same file, byte for byte. Prints
// the number of lines and of time-change lines written (a hole counted as
// no line).
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/prctl.h>
#include <unistd.h>

#include "log_writer.h"

namespace {

// The calls that pick from these three tables give the sizes 10, 5 and 4 as plain numbers, so a
// table that shrinks needs its below() calls changed too, or the index runs past the end.
const char* const users[] = {"SUPERVISOR", "ADMIN", "GUEST", "JSMITH", "MBROWN", "CLOCKPUSH",
                             "BACKUP", "PRINTQ", "TKELLER", "OPERATOR"};
const char* const volumes[] = {"SYS", "VOL1", "VOL2", "DATA", "MAIL"};
const char* const servers[] = {"FS1", "FS2", "ACCTG", "SALES"};

void time_change(Writer& w, Random& r) {
    w.text("1.1.110 Network time was changed by ");
    w.text(users[r.below(10)]);
    w.text(" on connection ");
    w.number(1 + r.below(250));
    w.end_line();
}

// The benchmark's messages, by kind (0 to 11).
void ordinary_message(Writer& w, Random& r, uint32_t kind) {
    switch (kind) {
    case 0:
        w.text("Volume ");
        w.text(volumes[r.below(5)]);
        w.text(" mounted on file server ");
        w.text(servers[r.below(4)]);
        w.end_line();
        break;
    case 1:
        w.text("Bindery opened by the operating system");
        w.end_line();
        break;
    case 2:
        w.text("Login attempt by user ");
        w.text(users[r.below(10)]);
        w.text(" refused: intruder lockout");
        w.end_line();
        break;
    case 3:
        w.text("Cache memory allocator out of available memory");
        w.end_line();
        break;
    case 4:
        w.text("Volume ");
        w.text(volumes[r.below(5)]);
        w.text(" is almost full (");
        w.number(90 + r.below(10));
        w.text(" percent used)");
        w.end_line();
        break;
    case 5:
        w.text("User ");
        w.text(users[r.below(10)]);
        w.text(" on station ");
        w.number(1 + r.below(250));
        w.text(" cleared by the console operator");
        w.end_line();
        break;
    case 6:
        w.text("Invalid packet from node ");
        w.hex(r.below(0x100000), 8);
        w.ch(':');
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.hex(r.below(0x10000), 4);
        w.end_line();
        w.text("     Severity = 1  Locus = 17  Class = 0");
        w.end_line();
        break;
    case 7:
        w.text("Connection ");
        w.number(1 + r.below(250));
        w.text(" exceeded its receive buffer limit (");
        w.number(r.below(400));
        w.text(" buffers)");
        w.end_line();
        break;
    case 8:
        w.text("Abend: Page Fault Processor Exception (Error code 0000000");
        w.number(r.below(10));
        w.ch(')');
        w.end_line();
        w.text("     Running process: Polling Process");
        w.end_line();
        w.text("     EIP = ");
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.text("  ESP = ");
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.end_line();
        break;
    case 9:
        w.text("Print server PRINTQ_");
        w.number(r.below(8));
        w.text(" logged out by the operating system");
        w.end_line();
        break;
    case 10:
        w.text("Router configuration error detected. Node ");
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.text(" claims network ");
        w.hex(static_cast<uint32_t>(r.next()), 8);
        w.end_line();
        break;
    default:
        w.text("Transaction tracking disabled for volume ");
        w.text(volumes[r.below(5)]);
        w.end_line();
        break;
    }
}

void ordinary(Writer& w, Random& r) { ordinary_message(w, r, r.below(12)); }

// A message line of tens of kilobytes: a packet dump as some NLMs log it.
void long_line(Writer& w, Random& r, uint32_t length, bool time_change_line) {
    std::string line = time_change_line ? "1.1.110 Network time was changed by CLOCKPUSH; stations told:"
                                        : "Packet dump from the LAN driver:";
    // Each round adds three characters, and dots fill the one or two left over. For 12,000 the
    // opening text takes 32, 3,989 dump bytes take 11,967, and one dot completes the line. CR LF
    // comes on top.
    while (line.size() + 3 <= length) {
        static const char digits[] = "0123456789ABCDEF";
        uint32_t b = r.below(256);
        line.push_back(' ');
        line.push_back(digits[b >> 4]);
        line.push_back(digits[b & 15]);
    }
    while (line.size() < length) line.push_back('.');
    w.text(line);
    w.end_line();
}

// --- the shapes after bench's

enum class Shape { bench, netware, words, short_lines, long_lines, high };

struct ShapeName {
    const char* name;
    Shape shape;
    uint32_t changes_per_mille;  // of the entries; of 25,000 lines in short
    bool hole;                   // half the file a hole of NULs
};

const ShapeName shapes[] = {
    {"bench", Shape::bench, 1, false},         {"netware", Shape::netware, 1, false},
    {"netware-1pc", Shape::netware, 10, false}, {"netware-30pc", Shape::netware, 300, false},
    {"words", Shape::words, 1, false},          {"short", Shape::short_lines, 1, false},
    {"long", Shape::long_lines, 1, false},      {"high", Shape::high, 1, false},
    {"hole", Shape::netware, 1, true},
};

void message_number(Writer& w, uint32_t number) {
    w.text("1.1.");
    w.number(number);
    w.ch(' ');
}

// NetWare 3.x messages: 1.1.NN and a text, sometimes an indented line of
// details. Mostly two-digit numbers, a fifth of three digits (not 110); the
// entry's header names the number too.
const uint32_t netware_numbers[] = {60, 61, 72, 73, 16, 21, 35, 47, 58, 11,
                                    84, 86, 94, 39, 52, 100, 111, 120, 211, 64};
constexpr uint32_t netware_kinds = sizeof netware_numbers / sizeof netware_numbers[0];

// The NetWare kinds whose text is one of the benchmark's messages: the
// kind of ordinary_message, or -1 for a text of NetWare's own.
const int8_t ordinary_kind_of[netware_kinds] = {-1, -1, 0, -1, 2, 4, 5, 6, 7, 3, 9, 10, 11, -1, -1, 8, -1, -1, -1, -1};

void netware_message(Writer& w, Random& r, uint32_t kind) {
    message_number(w, netware_numbers[kind]);
    if (ordinary_kind_of[kind] >= 0) {
        ordinary_message(w, r, static_cast<uint32_t>(ordinary_kind_of[kind]));
        return;
    }
    switch (kind) {
    case 0:
        w.text("Bindery open requested by the SERVER");
        w.end_line();
        break;
    case 1:
        w.text("Bindery close requested by the SERVER");
        w.end_line();
        break;
    case 3:
        w.text("Volume ");
        w.text(volumes[r.below(5)]);
        w.text(" dismounted by the console operator");
        w.end_line();
        break;
    case 13:
        w.text("Station ");
        w.number(1 + r.below(250));
        w.text(" logged in as ");
        w.text(users[r.below(10)]);
        w.end_line();
        break;
    case 14:
        w.text("Spool directory for queue PRINTQ_");
        w.number(r.below(8));
        w.text(" recreated");
        w.end_line();
        break;
    case 16:
        w.text("Bindery object ");
        w.text(users[r.below(10)]);
        w.text(" restored from the backup");
        w.end_line();
        break;
    case 17:
        w.text("Directory entries on volume ");
        w.text(volumes[r.below(5)]);
        w.text(" are ");
        w.number(80 + r.below(20));
        w.text(" percent used");
        w.end_line();
        break;
    case 18:
        w.text("Remirror of partition ");
        w.number(r.below(8));
        w.text(" started");
        w.end_line();
        w.text("     Partition ");
        w.number(r.below(8));
        w.text(" is out of synchronization");
        w.end_line();
        break;
    default:
        w.text("Out of dynamic workspace; the request of station ");
        w.number(1 + r.below(250));
        w.text(" was refused");
        w.end_line();
        break;
    }
}

// Messages that begin with words and carry dotted numbers and "1." inside
// the line: versions, addresses, numbered lists.
void dotted_words(Writer& w, Random& r) {
    switch (r.below(6)) {
    case 0:
        w.text("Loaded module CLIB.NLM, NetWare 3.12 rev 1.0, version 3.12.");
        w.number(r.below(10));
        w.end_line();
        break;
    case 1:
        w.text("Router at address 1.2.");
        w.number(r.below(256));
        w.text(" cannot reach network 1.");
        w.number(r.below(256));
        w.text(".1");
        w.end_line();
        break;
    case 2:
        w.text("Disk error on volume ");
        w.text(volumes[r.below(5)]);
        w.text(": 1. check the cable 2. check the terminator 3. call 1.800.555.0");
        w.number(100 + r.below(900));
        w.end_line();
        break;
    case 3:
        w.text("Upgrade to NetWare 3.12 rev 1.1 recommended by ");
        w.text(users[r.below(10)]);
        w.end_line();
        w.text("     1. Down the server  2. Copy the files  3. Run SERVER.EXE 1.1.");
        w.number(r.below(200));
        w.end_line();
        break;
    case 4:
        w.text("Packet from 1.");
        w.number(r.below(10));
        w.text(".");
        w.number(r.below(100));
        w.text(" of size 1.");
        w.number(r.below(1000));
        w.text(" KB dropped (1.1.110 is no time change here)");
        w.end_line();
        break;
    default:
        w.text("Station ");
        w.number(1 + r.below(250));
        w.text(" runs shell 1.");
        w.number(r.below(30));
        w.text(" with IPX 1.");
        w.number(r.below(30));
        w.text(".1; 1. update them");
        w.end_line();
        break;
    }
}

// A packet dump as some LAN drivers log it, a line of 2,000 bytes: rows of
// 16 bytes in hex, each followed by the bytes as text, a dot for each that
// is not printable. Half the bytes are text (a file name, a user's name),
// so that "1." and the like stand inside most lines. The message line
// begins 1.1.NN; a dump that goes on takes an indented line as long.
void dump_line(Writer& w, Random& r, uint32_t number) {
    std::string line = number ? "1.1." + std::to_string(number) + " Packet dump from the LAN driver:"
                              : "    ";
    static const char digits[] = "0123456789ABCDEF";
    while (line.size() < 2000) {
        char shown[16];
        for (char& c : shown) {
            uint32_t b = r.below(2) ? ' ' + r.below(95) : r.below(256);
            line.push_back(' ');
            line.push_back(digits[b >> 4]);
            line.push_back(digits[b & 15]);
            c = b >= ' ' && b < 0x7F ? static_cast<char>(b) : '.';
        }
        line.push_back(' ');
        line.push_back(' ');
        line.append(shown, sizeof shown);
    }
    line.resize(2000);
    w.text(line);
    w.end_line();
}

// 1.1.NN and 20 to 99 bytes of 80h to FFh: code page 437's accented letters,
// box drawing and symbols, every one of them in turn.
void high_line(Writer& w, Random& r, uint32_t number) {
    message_number(w, number);
    for (uint32_t n = 20 + r.below(80); n; --n) w.ch(static_cast<char>(0x80 + r.below(128)));
    w.end_line();
}

void short_line(Writer& w, Random& r) {
    w.ch(static_cast<char>(' ' + r.below(95)));
    w.ch(static_cast<char>(' ' + r.below(95)));
    w.end_line();
}

}  // namespace

// Ended with the benchmark's shell that started it (killed when ctest ends
// the test for its time): a large log is no work to go on with alone.
void end_with_parent() {
    pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) std::exit(2);
}

namespace {

// The benchmark's first log, as it always was.
uint64_t write_bench(Writer& w, Random& r, uint64_t target, uint64_t hole) {
    uint64_t changes = 0;
    Clock c;
    // The long lines sit at fixed fractions of the file.
    const uint32_t long_lengths[] = {12000, 31000, 20000, 32766, 16500};
    const bool long_is_change[] = {false, false, true, false, false};
    size_t next_long = 0;
    while (w.size() < target) {
        if (hole && w.size() >= target / 8) {
            w.nuls(hole);
            hole = 0;
        }
        c.advance(1 + r.below(900));
        if (next_long < 5 && w.size() >= target / 6 * (next_long + 1)) {
            header(w, c, 400 + r.below(100));
            long_line(w, r, long_lengths[next_long], long_is_change[next_long]);
            changes += long_is_change[next_long];
            ++next_long;
            continue;
        }
        if (r.below(1000) == 0) {
            header(w, c, 26);
            time_change(w, r);
            ++changes;
        } else {
            header(w, c, 1 + r.below(400));
            ordinary(w, r);
        }
    }
    return changes;
}

uint64_t write_short(Writer& w, Random& r, uint64_t target, uint64_t hole, uint32_t per_mille) {
    uint64_t changes = 0;
    bool after_change = true;  // the first line, and the line after a change, are short
    while (w.size() < target) {
        if (hole && w.size() >= target / 8) {
            w.nuls(hole);
            hole = 0;
        }
        // A time change as often a megabyte as in netware, whose entries
        // are some 25 times as long as a line here.
        if (!after_change && r.below(25000) < per_mille) {
            time_change(w, r);
            ++changes;
            after_change = true;
        } else {
            short_line(w, r);
            after_change = false;
        }
    }
    return changes;
}

// Entries of a header and messages of the shape, per_mille of them time
// changes.
uint64_t write_entries(Writer& w, Random& r, uint64_t target, uint64_t hole, Shape shape,
                       uint32_t per_mille) {
    uint64_t changes = 0;
    Clock c;
    std::string message;
    while (w.size() < target) {
        if (hole && w.size() >= target / 8) {
            w.nuls(hole);
            hole = 0;
        }
        c.advance(1 + r.below(900));
        if (r.below(1000) < per_mille) {
            header(w, c, 110);
            time_change(w, r);
            ++changes;
            continue;
        }
        switch (shape) {
        case Shape::netware: {
            uint32_t kind = r.below(netware_kinds);
            header(w, c, netware_numbers[kind]);
            netware_message(w, r, kind);
            break;
        }
        case Shape::words:
            header(w, c, 1 + r.below(400));
            if (r.below(2)) dotted_words(w, r);
            else ordinary(w, r);
            break;
        case Shape::long_lines: {
            uint32_t number = 10 + r.below(90);
            header(w, c, number);
            dump_line(w, r, number);
            if (r.below(2)) dump_line(w, r, 0);
            break;
        }
        default: {
            uint32_t number = r.below(5) ? 10 + r.below(90) : 100 + r.below(9);
            header(w, c, number);
            high_line(w, r, number);
            break;
        }
        }
    }
    return changes;
}

}  // namespace

int main(int argc, char** argv) {
    end_with_parent();
    const ShapeName* shape = &shapes[0];
    if (argc > 2 && std::strcmp(argv[1], "--shape") == 0) {
        shape = nullptr;
        for (const ShapeName& s : shapes)
            if (std::strcmp(argv[2], s.name) == 0) shape = &s;
        if (!shape) {
            std::fprintf(stderr, "make_log: no shape %s\n", argv[2]);
            return 2;
        }
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_log [--shape NAME] FILE BYTES [SEED [HOLE]]\n");
        return 2;
    }
    uint64_t target = std::strtoull(argv[2], nullptr, 10);
    Random r{argc > 3 ? std::strtoull(argv[3], nullptr, 10) | 1 : 0x5EED1995ULL};
    uint64_t hole = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : shape->hole ? target / 2 : 0;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    uint64_t changes = 0;
    {
        Writer w(out);
        switch (shape->shape) {
        case Shape::bench: changes = write_bench(w, r, target, hole); break;
        case Shape::short_lines: changes = write_short(w, r, target, hole, shape->changes_per_mille); break;
        default: changes = write_entries(w, r, target, hole, shape->shape, shape->changes_per_mille); break;
        }
        w.flush();
        std::printf("%llu lines, %llu time changes\n", static_cast<unsigned long long>(w.lines()),
                    static_cast<unsigned long long>(changes));
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
