// The simulated workstation: its file, its state, its answers to INT 21h.
// Freestanding: the Linux personality, NETSIM.COM and the unit tests' fakes
// share this one implementation.
#pragma once

#include "dos_services.h"
#include "platform_limits.h"  // netsim_text_size: the largest file the platform's workstation holds

struct PcClock {
    uint16_t year;
    uint8_t month, day, weekday, hour, minute, second, hundredths;
};

// The keys of the file, a row each, in the order in which keys that the
// file does not give are appended: the enum and the names are built from it.
#define NETSIM_KEYS(K)         \
    K(dos_version)             \
    K(pc_clock)                \
    K(shell)                   \
    K(connection_id)           \
    K(access_result)           \
    K(object_id)               \
    K(access_level)            \
    K(server_info_result)      \
    K(server_name)             \
    K(version)                 \
    K(subversion)              \
    K(max_connections)         \
    K(connections_in_use)      \
    K(console_operator)        \
    K(set_result)              \
    K(server_clock)            \
    K(server_offset)           \
    K(server_clock_bytes)      \
    K(sets)                    \
    K(last_set)                \
    K(requests)

#define NETSIM_KEY_ENUM(name) key_##name,
enum NetsimKey : uint8_t {
    NETSIM_KEYS(NETSIM_KEY_ENUM)
    netsim_key_count
};
#undef NETSIM_KEY_ENUM

// How the file server's clock answers function E7h.
enum ServerClockKind : uint8_t {
    server_clock_running,  // the PC's clock moved by server_offset
    server_clock_frozen,   // server_clock on every call
    server_clock_raw,      // server_clock_bytes on every call
};

// Shell requests as the requests key lists them.
enum ShellRequestCode : uint8_t {
    request_access_level,    // E3:46
    request_server_info,     // E3:11
    request_console_rights,  // E3:C8
    request_set_clock,       // E3:CA
    request_server_clock,    // E7
    request_connection_id,   // F0:01
};

constexpr uint8_t netsim_name_size = 48;      // server name and its zero byte
constexpr uint8_t netsim_last_set_size = 32;  // bytes of a set request kept
// Enough for every request that a full file can list ("E7 " each) and the
// one that a request adds before the state is written and read again.
constexpr uint32_t netsim_request_capacity = netsim_text_size / 3 + 1;

// Every key's value (defaults where the file gives none), whether it was
// given, and the kept text. One instance, held statically by its owner.
struct Workstation {
    uint8_t dos_major, dos_minor;
    PcClock pc_clock;  // meaningful when given: a frozen PC clock
    bool shell_loaded;
    uint8_t connection_id;
    uint8_t access_result;
    uint32_t object_id;
    uint8_t access_level;
    uint8_t server_info_result;
    char server_name[netsim_name_size];  // ended by a zero byte
    uint8_t version, subversion;
    uint16_t max_connections, connections_in_use;
    bool console_operator;
    bool set_result_auto;
    uint8_t set_result;  // when not auto

    ServerClockKind clock_kind;
    PcClock server_clock;  // frozen: full year; hundredths unused
    int32_t server_offset;  // running: seconds ahead of the PC
    uint8_t server_clock_bytes[7];

    uint32_t sets;
    uint8_t last_set[netsim_last_set_size];
    uint8_t last_set_length;
    uint8_t requests[netsim_request_capacity];  // ShellRequestCode each
    uint32_t request_count;
    bool requests_overflowed;  // more than fit: the file cannot hold them

    uint32_t given;    // bit per NetsimKey: the key is in the file
    uint32_t changed;  // bit per NetsimKey: a request changed its value
    uint32_t line_start[netsim_key_count];  // where a given key's line is in text

    char text[netsim_text_size];  // the file as read
    uint32_t text_length;  // its text: up to a Ctrl-Z, which DOS takes as the end
    uint32_t file_length;  // the whole file: a Ctrl-Z and what follows stay at the end
};
static_assert(netsim_key_count <= 8 * sizeof Workstation::given && netsim_key_count <= 8 * sizeof Workstation::changed,
              "a bit per key in given and changed");

struct NetsimError {
    uint32_t line;      // 1-based; 0 when the error is not about one line
    char what[96];      // what is wrong, in plain words
};

// Exit code of a run whose workstation file is missing or bad, on Linux and
// from NETSIM.COM alike; no program uses it for an outcome of its own.
constexpr int workstation_error_exit = 8;

// What the simulator needs of its host: the caller's memory (segment:offset
// as the request names it) and the PC's own clock (for a running clock when
// the file freezes none).
struct NetsimHost {
    uint8_t (*peek)(uint16_t segment, uint16_t offset);
    void (*poke)(uint16_t segment, uint16_t offset, uint8_t value);
    void (*pc_clock)(PcClock& now);
    // No DOS below to answer what the file leaves out: the date and time
    // are then pc_clock's, the version 5.00.
    bool no_dos;
};

// Reads a workstation file of length bytes into ws, which starts again from
// the defaults. false with error filled for a bad file, and for one longer
// than netsim_text_size; ws then holds no usable state.
bool netsim_parse(const char* text, uint32_t length, Workstation& ws, NetsimError& error);

// Writes ws back as a workstation file of length bytes (0 for an empty file
// that nothing changed); false when it does not fit capacity, or lists more
// requests than it can hold.
bool netsim_format(const Workstation& ws, char* out, uint32_t capacity, uint32_t& length);

// The INT 21h functions that the workstation answers (some only while the
// file loads a shell), a bit each: bit f % 8 of byte f / 8. Every other
// function goes on to DOS untouched.
struct NetsimFunctionMap {
    uint8_t bits[32];
};
extern "C" const NetsimFunctionMap netsim_function_map;

inline bool netsim_serves(uint8_t function) {
    return (netsim_function_map.bits[function >> 3] >> (function & 7)) & 1;
}
// One of the shell's functions (E3h, E7h, F0h), which the file names the
// requests of.
bool netsim_shell_function(uint8_t function);

// Answers one INT 21h request as the workstation does; false when it goes on
// to DOS. out holds the caller's registers on entry and keeps what the
// service does not answer; changed: what netsim_format writes has changed.
bool netsim_answer(Workstation& ws, const NetsimHost& host, const DosRequest& in, DosReply& out,
                   bool& changed);
