// File and device services of the Linux DOS personality: open, close, read,
// write, device information, extended error, current drive and directory.
// Each POSIX failure becomes the code that DOS gives for the same case.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "../host/buffers.h"
#include "personality.h"

namespace {

enum DosError : uint16_t {
    file_not_found = 2,
    path_not_found = 3,
    no_handle_left = 4,
    access_denied = 5,
    invalid_handle = 6,
    fail_on_critical_error = 83,
};

// Device information words of function 44h/00h.
enum : uint16_t {
    disk_file_on_c = 0x0002,   // drive 2 = C:, not a device
    character_device = 0x80C0,  // a device that is not the console
    console_device = 0x80D3,    // the console: input and output, as DOS's CON
    null_device = 0x8084,
};

constexpr int handle_count = 20;  // as DOS's default FILES
int handles[handle_count] = {0, 1, 2, -1, -1, -1, -1, -1, -1, -1,
                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
uint16_t last_error;  // for function 59h

std::string out_buffer;
int output_lost;           // errno of the write that lost standard output; 0 while none has
bool output_loss_answered;  // a write request on handle 1 has been failed for it

int fd_of(uint16_t handle) { return handle < handle_count ? handles[handle] : -1; }

void fail_with(DosReply& out, uint16_t code) {
    last_error = code;
    fail(out, code);
}

uint16_t open_error(int err) {
    switch (err) {
    case ENOENT: return file_not_found;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return path_not_found;
    case EACCES: case EPERM: case EROFS: case EISDIR: return access_denied;
    case EMFILE: case ENFILE: return no_handle_left;
    default: return file_not_found;
    }
}

void open_file(const DosRequest& in, DosReply& out) {
    const char* name = reinterpret_cast<const char*>(host_buffer(in.ds, in.dx, 1));
    if (!name) return fail_with(out, path_not_found);
    static const int modes[] = {O_RDONLY, O_WRONLY, O_RDWR};
    int mode = modes[(in.al & 3) < 3 ? (in.al & 3) : 0];
    int fd = ::open(name, mode | O_CLOEXEC);
    if (fd < 0) return fail_with(out, open_error(errno));
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // DOS opens no directory
        ::close(fd);
        return fail_with(out, access_denied);
    }
    for (int h = 5; h < handle_count; ++h)
        if (handles[h] < 0) {
            handles[h] = fd;
            out.ax = static_cast<uint16_t>(h);
            return;
        }
    ::close(fd);
    fail_with(out, no_handle_left);
}

void close_file(const DosRequest& in, DosReply& out) {
    int fd = fd_of(in.bx);
    if (fd < 0) return fail_with(out, invalid_handle);
    if (in.bx == 1) flush_standard_output();
    if (fd > 2) ::close(fd);
    handles[in.bx] = -1;
}

void read_file(const DosRequest& in, DosReply& out) {
    int fd = fd_of(in.bx);
    if (fd < 0) return fail_with(out, invalid_handle);
    uint8_t* buffer = host_buffer(in.ds, in.dx, in.cx);
    if (!buffer && in.cx) return fail_with(out, access_denied);
    size_t done = 0;
    while (done < in.cx) {  // DOS returns less than asked only at the end
        ssize_t n = ::read(fd, buffer + done, in.cx - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno == EISDIR || errno == EACCES || errno == EPERM) return fail_with(out, access_denied);
        // A failing drive: what the critical-error handler sees as a read fault.
        strike_critical_error(critical_error_struck | 0x0B);
        return fail_with(out, fail_on_critical_error);
    }
    out.ax = static_cast<uint16_t>(done);
}

void write_file(const DosRequest& in, DosReply& out) {
    int fd = fd_of(in.bx);
    if (fd < 0) return fail_with(out, invalid_handle);
    const uint8_t* bytes = host_buffer(in.ds, in.dx, in.cx);
    if (!bytes && in.cx) return fail_with(out, access_denied);
    if (fd == 1) {
        write_standard_output(bytes, in.cx);
        if (output_lost) {  // these bytes went with the rest: the device failed
            output_loss_answered = true;
            strike_critical_error(critical_error_struck | 0x0A);  // write fault
            return fail_with(out, fail_on_critical_error);
        }
        out.ax = in.cx;
        return;
    }
    if (fd == 2) before_standard_error();  // keep the two streams in order on a terminal
    size_t done = 0;
    while (done < in.cx) {
        ssize_t n = ::write(fd, bytes + done, in.cx - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != ENOSPC) {
            strike_critical_error(critical_error_struck | 0x0A);  // write fault
            return fail_with(out, fail_on_critical_error);
        }
        break;  // a full disk: DOS reports the short count, no error
    }
    out.ax = static_cast<uint16_t>(done);
}

void device_information(const DosRequest& in, DosReply& out) {
    if (in.al == 0x01) return;  // set device information (raw mode): nothing to change
    if (in.al == 0x06) {         // input status: FFh ready, 00h a file at its end
        int fd = fd_of(in.bx);
        if (fd < 0) return fail_with(out, invalid_handle);
        struct stat st;
        off_t at = lseek(fd, 0, SEEK_CUR);
        bool at_end = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && at >= st.st_size;
        out.ax = make_word(in.ah, at_end ? 0x00 : 0xFF);
        return;
    }
    if (in.al != 0x00) return fail_with(out, 1);  // invalid function
    int fd = fd_of(in.bx);
    if (fd < 0) return fail_with(out, invalid_handle);
    struct stat st;
    if (fstat(fd, &st) != 0) return fail_with(out, invalid_handle);
    uint16_t info = disk_file_on_c;  // files, pipes and sockets act as disk files
    if (fd == STDOUT_FILENO && standard_output_is_screen()) {
        info = console_device;  // a terminal is the screen
    } else if (S_ISCHR(st.st_mode)) {
        struct stat null_st;
        bool is_null = stat("/dev/null", &null_st) == 0 && null_st.st_rdev == st.st_rdev;
        info = is_null ? null_device : character_device;
    }
    out.dx = info;
    out.ax = info;
}

void current_directory(const DosRequest& in, DosReply& out) {
    uint8_t* buffer = host_buffer(in.ds, in.si, 64);
    if (!buffer) return fail_with(out, access_denied);
    char path[4096];
    if (!getcwd(path, sizeof path)) return fail_with(out, path_not_found);
    // DOS's form: no leading separator, backslashes, at most 63 bytes.
    const char* p = path[0] == '/' ? path + 1 : path;
    size_t n = 0;
    for (; p[n] && n < 63; ++n) buffer[n] = p[n] == '/' ? '\\' : static_cast<uint8_t>(p[n]);
    buffer[n] = 0;
    out.ax = 0x0100;
}

}  // namespace

const char* program_name;

void write_standard_output(const uint8_t* bytes, size_t count) {
    if (output_lost) return;  // nothing after a lost part: no output with a hole in it
    out_buffer.append(reinterpret_cast<const char*>(bytes), count);
    if (out_buffer.size() >= 65536) flush_standard_output();
}

// A full disk or device, a closed handle or a pipe that nobody reads any
// more (SIGPIPE is ignored, so that shows as EPIPE) all lose the output.
void flush_standard_output() {
    size_t done = 0;
    while (done < out_buffer.size() && !output_lost) {
        ssize_t n = ::write(1, out_buffer.data() + done, out_buffer.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        output_lost = n < 0 ? errno : ENOSPC;
    }
    out_buffer.clear();
}

// Programs that check their writes end a run with a failed one themselves;
// the Linux build of such a program links the definition that says so.
__attribute__((weak)) bool program_fails_on_lost_output() { return false; }

int finish_standard_output(int code) {
    flush_standard_output();
    if (!output_lost) return code;
    bool fails = program_fails_on_lost_output();
    if (fails && output_loss_answered) return code;  // the program has told it and chosen its code
    std::string line = program_name && *program_name ? std::string(program_name) + ": " : "";
    line += std::string("standard output: ") + std::strerror(output_lost) + "\n";
    if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {}
    return fails && code == 0 ? 1 : code;
}

bool files_int21(const DosRequest& in, DosReply& out) {
    switch (in.ah) {
    case 0x19: out.ax = make_word(in.ah, 2); return true;  // current drive: C:
    case 0x3D: open_file(in, out); return true;
    case 0x3E: close_file(in, out); return true;
    case 0x3F: read_file(in, out); return true;
    case 0x40: write_file(in, out); return true;
    case 0x44: device_information(in, out); return true;
    case 0x47: current_directory(in, out); return true;
    case 0x59:  // extended error: AX code, BH class, BL action, CH locus
        out.ax = last_error;
        out.bx = 0x0D01;
        out.cx = make_word(0x02, low_byte(in.cx));
        return true;
    }
    return false;
}
