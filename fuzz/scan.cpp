// Fuzz target: the whole logsift run over arbitrary log bytes. What it
// prints must be what a plain model of the scan prints (the line rules a
// byte at a time, each match with the line before it, the count): this is
// where the reader's ways of passing lines that cannot match, and of keeping
// the line before one where it lies, meet the scan. Built twice: with the
// DOS build's limits (512-byte blocks, 32-bit words) as scan, and with the
// Linux build's (large blocks, 64-bit words, LF line ends, the chunk pass by
// vectors) as scan_linux, where each input runs once with the narrow vectors
// and once more with the wide ones where the processor has them.
//
// Input layout:
//   byte 0   how many times the rest is repeated (low 4 bits, plus 1), so
//            that lines fall across the blocks at every offset; bit 4: the
//            log comes after nearly 64 KiB of short lines (bits 5-7 tell how
//            many), so that the reader runs out of room inside it and moves
//            the kept line and the line being read
//   byte 1   how many bytes each read hands out at most (0: all it asks)
//   rest     the log
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos_codes.h"
#include "fake_dos.h"
#include "platform_conventions.h"
#include "scan_model.h"
#include "vector_widths.h"

namespace {

constexpr uint16_t log_handle = 5;
constexpr size_t longest_log = 30000;  // no line can reach the longest a line may be

std::string log_bytes;
size_t position;
uint8_t read_limit;
std::string out;

void fail(const char* what) {
    std::fprintf(stderr, "scan: %s\n", what);
    std::abort();
}

void answer(const DosRequest& in, DosReply& out_regs) {
    switch (in.ah) {
    case dos_get_date:  // Tuesday 14 March 1995
        out_regs.cx = 1995;
        out_regs.dx = make_word(3, 14);
        out_regs.ax = make_word(in.ah, 2);
        return;
    case dos_get_time:
        out_regs.cx = make_word(9, 5);
        out_regs.dx = make_word(9, 0);
        return;
    case dos_break_state:
        if (in.al == break_state_get) out_regs.dx = 1;
        return;
    case dos_ioctl:
        if (in.al == ioctl_get_device_info) out_regs.dx = device_info_file_on_c;  // standard output and the log
        return;
    case dos_open:
        out_regs.ax = log_handle;
        return;
    case dos_close:
        return;
    case dos_read: {
        if (in.bx != log_handle) fail("a read of another handle");
        uint16_t n = in.cx;
        if (read_limit && n > read_limit) n = read_limit;
        if (n > log_bytes.size() - position) n = static_cast<uint16_t>(log_bytes.size() - position);
        uint8_t* buffer = fake::memory(in.ds, in.dx, in.cx);
        if (!buffer) fail("a read into a buffer smaller than its count");
        for (uint16_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(log_bytes[position + i]);
        position += n;
        out_regs.ax = n;
        return;
    }
    case dos_write: {
        const uint8_t* bytes = fake::memory(in.ds, in.dx, in.cx);
        if (!bytes && in.cx) fail("a write from a buffer smaller than its count");
        if (in.bx == 1) out.append(reinterpret_cast<const char*>(bytes), in.cx);
        out_regs.ax = in.cx;
        return;
    }
    case dos_commit_file:  // the commit of standard output at the end
        return;
    default:
        fail("an unexpected DOS function");
    }
}

const std::string end_of_line = line_end;
const std::string header = "logsift - network time changes in the file server's error log" + end_of_line +
                           "Output produced on 03-14-1995 At 09:05:09" + end_of_line + end_of_line;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t repeats = (data[0] & 15) + 1;
    read_limit = data[1];
    std::string piece(reinterpret_cast<const char*>(data + 2), size - 2);
    log_bytes.clear();
    if (data[0] & 0x10) {
        size_t filler = 63488 + (data[0] >> 5) * 256;
        while (log_bytes.size() < filler) log_bytes += "a short line\r\n";
    }
    const size_t longest = log_bytes.size() + longest_log;
    for (size_t i = 0; i < repeats && log_bytes.size() + piece.size() <= longest; ++i) log_bytes += piece;
    for_each_vector_width([] {
        position = 0;
        out.clear();
        fake::reset();
        fake::set_handler(answer);
        int code = fake::run_main("");
        if (code != 0) fail("a log without an error ended with another code than 0");
        if (out != header + scan_model::scan_output(log_bytes, end_of_line)) {
            std::fprintf(stderr, "scan: printed\n%s\nbut the model prints\n%s\n", out.c_str(),
                         (header + scan_model::scan_output(log_bytes, end_of_line)).c_str());
            std::abort();
        }
    });
    return 0;
}
