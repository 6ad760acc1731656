// A plain model of the scan for logs too large to write out by hand: the
// line rules taken a byte at a time, and what the scan prints of the lines.
// The program finds its lines a word at a time and leaves them where they lie
// in the input block; the model is what it must agree with, on logs made so
// that lines, line ends, NUL bytes and LF runs fall across block boundaries
// at every offset.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace scan_model {

// The lines of a disk file by the line rules; nothing after a Ctrl-Z.
inline std::vector<std::string> lines_of(const std::string& file) {
    const std::string data = file.substr(0, file.find('\x1a'));
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < data.size()) {
        std::string line;
        while (i < data.size()) {
            char byte = data[i++];
            if (byte == '\r') {
                if (i < data.size() && data[i] == '\n') ++i;
                break;
            }
            if (byte == '\0') continue;
            if (byte == '\n') {
                line += byte;
                while (i < data.size() && data[i] == '\n') line += data[i++];
                if (i < data.size()) {
                    char after = data[i++];
                    if (after != '\0') line += after;
                }
                continue;
            }
            line += byte;
        }
        lines.push_back(line);
    }
    return lines;
}

// What the scan prints after the header, each CR and LF of a text and each
// line end written as line_end. A log of fewer than two lines prints nothing.
inline std::string scan_output(const std::string& file, const std::string& line_end) {
    std::vector<std::string> lines = lines_of(file);
    if (lines.size() < 2) return "";
    auto print = [&](const std::string& text) {
        std::string out;
        for (char ch : text) out += (ch == '\r' || ch == '\n') ? line_end : std::string(1, ch);
        return out + line_end;
    };
    std::string out;
    int count = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        // Written out here, not taken from the program: the model checks the
        // scan's rule too.
        if (lines[i].compare(0, 7, "1.1.110") != 0) continue;
        ++count;
        out += print(lines[i - 1]) + print(lines[i]) + line_end;
    }
    return out + line_end + "Network time changes=  " + std::to_string(count) + " " + line_end;
}

// A log of about size bytes, the same for the same seed: lines of a few bytes
// to some kilobytes, a fifth of them time changes and some near misses, CR LF
// and lone CR line ends, NUL bytes, LF bytes and LF runs inside lines, TAB
// and other control bytes, bytes above 7Fh. No line comes near the longest.
inline std::string mixed_log(uint32_t seed, size_t size) {
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    static const char text[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .:-()/";
    std::string log;
    while (log.size() < size) {
        uint32_t start = next(10);
        if (start < 2) log += "1.1.110";
        else if (start == 2) log += next(2) ? "1.1.11" : " 1.1.110";
        uint32_t kind = next(100);
        size_t length = kind < 70 ? next(80) : kind < 90 ? 80 + next(520) : kind < 98 ? 600 + next(2400) : 3000 + next(6000);
        for (size_t i = 0; i < length; ++i) {
            uint32_t r = next(1000);
            if (r < 3) log += '\0';
            else if (r < 5) log += '\n';
            else if (r == 5) log += "\n\n\r";
            else if (r == 6) log += '\t';
            else if (r == 7) log += '\x1b';
            else if (r < 12) log += static_cast<char>(0x80 + next(128));
            else log += text[next(sizeof text - 1)];
        }
        uint32_t end = next(20);
        log += end < 17 ? std::string("\r\n") : end < 19 ? std::string("\r") : std::string("\0\r\n", 3);
    }
    return log;
}

}  // namespace scan_model
