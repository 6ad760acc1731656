// File and device services of the Linux DOS personality: open, close, read,
// write, commit, device information, extended error, current drive and
// directory. Each POSIX failure becomes the code that DOS gives for the same
// case.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "default_action.h"
#include "dos_codes.h"
#include "host/buffers.h"
#include "glyphs.h"
#include "personality.h"
#include "standard_output.h"
#include "terminal.h"

namespace {

constexpr int handle_count = 20;  // as DOS's default FILES
int handles[handle_count] = {0, 1, 2, -1, -1, -1, -1, -1, -1, -1,
                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
uint16_t last_error;  // for function 59h

int fd_of(uint16_t handle) { return handle < handle_count ? handles[handle] : -1; }

void fail_with(DosReply& out, uint16_t code) {
    last_error = code;
    fail(out, code);
}

uint16_t open_error(int err) {
    switch (err) {
    case ENOENT: return dos_file_not_found;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return dos_path_not_found;
    case EACCES: case EPERM: case EROFS: case EISDIR: return dos_access_denied;
    case EMFILE: case ENFILE: return dos_too_many_open_files;
    default: return dos_file_not_found;
    }
}

// DOS's names have no case: A to Z and a to z are one letter each (other
// bytes stand for themselves).
bool same_name_but_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
        if (!x) return true;
    }
}

// The entry that DOS would open for a name that has no exact match: the
// name's last part matched without case among the entries of its own
// directory (the directory part as it is given), the first in byte order
// when several match. Empty when none does. An entry is one name of that
// directory, never "." or "..", so the match cannot lead out of it.
std::string entry_without_case(const std::string& name) {
    size_t slash = name.rfind('/');
    std::string directory = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return "";
    DIR* entries = opendir(directory.c_str());
    if (!entries) return "";
    std::string first;
    while (const dirent* entry = readdir(entries))
        if (same_name_but_case(entry->d_name, last.c_str()) && (first.empty() || first.compare(entry->d_name) > 0))
            first = entry->d_name;
    closedir(entries);
    if (first.empty()) return "";
    return slash == std::string::npos ? first : name.substr(0, slash + 1) + first;
}

void open_file(const DosRequest& in, DosReply& out) {
    const char* name = reinterpret_cast<const char*>(host_buffer(in.ds, in.dx, 1));
    if (!name) return fail_with(out, dos_path_not_found);
    static const int modes[] = {O_RDONLY, O_WRONLY, O_RDWR};
    int mode = modes[(in.al & 3) < 3 ? (in.al & 3) : 0];
    int fd = ::open(name, mode | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        std::string found = entry_without_case(name);
        errno = ENOENT;  // none found: the name's own failure
        if (!found.empty()) fd = ::open(found.c_str(), mode | O_CLOEXEC);
    }
    if (fd < 0) return fail_with(out, open_error(errno));
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // DOS opens no directory
        ::close(fd);
        return fail_with(out, dos_access_denied);
    }
    for (int h = standard_printer + 1; h < handle_count; ++h)  // past DOS's own five
        if (handles[h] < 0) {
            handles[h] = fd;
            out.ax = static_cast<uint16_t>(h);
            return;
        }
    ::close(fd);
    fail_with(out, dos_too_many_open_files);
}

void close_file(const DosRequest& in, DosReply& out) {
    int fd = fd_of(in.bx);
    if (fd < 0) return fail_with(out, dos_invalid_handle);
    if (in.bx == standard_output) flush_standard_output();
    if (fd > 2) ::close(fd);
    handles[in.bx] = -1;
}

void read_file(const DosRequest& in, DosReply& out) {
    int fd = fd_of(in.bx);
    if (fd < 0) return fail_with(out, dos_invalid_handle);
    uint8_t* buffer = host_buffer(in.ds, in.dx, in.cx);
    if (!buffer && in.cx) return fail_with(out, dos_access_denied);
    size_t done = 0;
    while (done < in.cx) {  // DOS returns less than asked only at the end
        ssize_t n = ::read(fd, buffer + done, in.cx - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno == EISDIR || errno == EACCES || errno == EPERM) return fail_with(out, dos_access_denied);
        // A failing drive: what the critical-error handler sees as a read fault.
        strike_critical_error(critical_error_struck | critical_read_fault);
        return fail_with(out, dos_fail_on_critical_error);
    }
    out.ax = static_cast<uint16_t>(done);
}

// A reader gone met by a write or commit request: the process ends as
// SIGPIPE ends a writer on Linux. It never comes back.
void end_as_broken_pipe() { act_by_default(SIGPIPE); }

void write_file(const DosRequest& in, DosReply& out) {
    int fd = fd_of(in.bx);
    if (fd < 0) return fail_with(out, dos_invalid_handle);
    const uint8_t* bytes = host_buffer(in.ds, in.dx, in.cx);
    if (!bytes && in.cx) return fail_with(out, dos_access_denied);
    if (fd == STDOUT_FILENO) {
        bool lost_before = standard_output_lost() != 0;
        size_t taken = write_standard_output(bytes, in.cx);
        if (standard_output_reader_gone()) {
            if (!lost_before) end_as_broken_pipe();
            out.ax = in.cx;  // gone at a flush outside any request: these go quietly too
            return;
        }
        // A request that answers the loss tells the program of it, which
        // then tells it itself.
        switch (standard_output_lost()) {
        case 0: out.ax = in.cx; return;
        case ENOSPC:  // a full disk: a short count, as on DOS
            out.ax = static_cast<uint16_t>(taken);
            if (taken < in.cx) note_loss_answered();
            return;
        default:  // the device failed
            note_loss_answered();
            strike_critical_error(critical_error_struck | critical_write_fault);
            return fail_with(out, dos_fail_on_critical_error);
        }
    }
    if (fd == STDERR_FILENO) before_standard_error();  // keep the two streams in order on a terminal
    std::string shown(reinterpret_cast<const char*>(bytes), in.cx);
    if (isatty(fd)) {  // a terminal takes only what may act on it
        shown.clear();
        append_for_terminal(shown, bytes, in.cx);
    }
    int error = 0;
    size_t done = write_out(fd, shown.data(), shown.size(), error);
    if (error && error != ENOSPC) {
        strike_critical_error(critical_error_struck | critical_write_fault);
        return fail_with(out, dos_fail_on_critical_error);
    }
    out.ax = error ? static_cast<uint16_t>(done < in.cx ? done : in.cx) : in.cx;  // a full disk: a short count, no error
}

// Standard output is the one handle with bytes held back; a file's writes
// have gone out already.
void commit_file(const DosRequest& in, DosReply& out) {
    int fd = fd_of(in.bx);
    if (fd < 0) return fail_with(out, dos_invalid_handle);
    if (fd != STDOUT_FILENO) return;
    flush_standard_output();
    if (!standard_output_lost()) return;
    note_loss_answered();
    if (standard_output_reader_gone()) end_as_broken_pipe();
    if (standard_output_lost() == ENOSPC) return fail_with(out, dos_disk_full);
    strike_critical_error(critical_error_struck | critical_write_fault);
    fail_with(out, dos_fail_on_critical_error);
}

void device_information(const DosRequest& in, DosReply& out) {
    if (in.al == ioctl_set_device_info) return;  // raw mode: nothing to change
    if (in.al == ioctl_input_status) {            // FFh ready, 00h a file at its end
        int fd = fd_of(in.bx);
        if (fd < 0) return fail_with(out, dos_invalid_handle);
        struct stat st;
        off_t at = lseek(fd, 0, SEEK_CUR);
        bool at_end = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && at >= st.st_size;
        out.ax = make_word(in.ah, at_end ? 0x00 : 0xFF);
        return;
    }
    if (in.al != ioctl_get_device_info) return fail_with(out, dos_invalid_function);
    int fd = fd_of(in.bx);
    if (fd < 0) return fail_with(out, dos_invalid_handle);
    struct stat st;
    if (fstat(fd, &st) != 0) return fail_with(out, dos_invalid_handle);
    uint16_t info = device_info_file_on_c;  // files, pipes and sockets act as disk files
    if (fd == STDOUT_FILENO && standard_output_is_screen()) {
        info = device_info_console;  // a terminal is the screen
    } else if (S_ISCHR(st.st_mode)) {
        struct stat null_st;
        bool is_null = stat("/dev/null", &null_st) == 0 && null_st.st_rdev == st.st_rdev;
        info = is_null ? device_info_null : device_info_character;
    }
    out.dx = info;
    out.ax = info;
}

void current_directory(const DosRequest& in, DosReply& out) {
    uint8_t* buffer = host_buffer(in.ds, in.si, 64);
    if (!buffer) return fail_with(out, dos_access_denied);
    char path[4096];
    if (!getcwd(path, sizeof path)) return fail_with(out, dos_path_not_found);
    // DOS's form: no leading separator, backslashes, at most 63 bytes.
    const char* p = path[0] == '/' ? path + 1 : path;
    size_t n = 0;
    for (; p[n] && n < 63; ++n) buffer[n] = p[n] == '/' ? '\\' : static_cast<uint8_t>(p[n]);
    buffer[n] = 0;
    out.ax = 0x0100;
}

}  // namespace

bool files_int21(const DosRequest& in, DosReply& out) {
    switch (in.ah) {
    case dos_current_drive: out.ax = make_word(in.ah, drive_c); return true;  // the one drive
    case dos_open: open_file(in, out); return true;
    case dos_close: close_file(in, out); return true;
    case dos_read: read_file(in, out); return true;
    case dos_write: write_file(in, out); return true;
    case dos_ioctl: device_information(in, out); return true;
    case dos_current_directory: current_directory(in, out); return true;
    case dos_commit_file: commit_file(in, out); return true;
    case dos_extended_error:
        out.ax = last_error;
        out.bx = make_word(error_class_unknown, error_action_retry);
        out.cx = make_word(error_locus_block_device, low_byte(in.cx));
        return true;
    }
    return false;
}
