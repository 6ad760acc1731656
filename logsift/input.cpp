#include "input.h"

#include "compiler.h"
#include "errors.h"
#include "request.h"
#include "runs.h"
#include "sizes.h"

namespace {

enum : uint8_t {
    nul = 0x00,
    line_feed = 0x0A,
    carriage_return = 0x0D,
    end_of_file_mark = 0x1A,  // Ctrl-Z: the end of a disk file's data
};
constexpr int16_t no_byte = -1;
constexpr uint8_t input_mode = 1;

struct InputFile {
    uint8_t channel;
    uint8_t mode;  // 0 closed, input_mode open for input
    uint16_t handle;
    uint16_t block_size;  // input_block_size for a disk file, 1 for a device
    bool device;          // read a byte per request, no Ctrl-Z rule
    uint8_t buffer[input_block_size];
    uint16_t fill;      // valid bytes in buffer
    uint16_t position;  // next byte to hand out
    bool data_remains;  // cleared for good at the physical end or a Ctrl-Z
};

InputFile file;
Text name_opened;

// Access denied: the extended error tells a sharing or lock violation apart.
uint8_t denied_error() {
    uint16_t code = dos_request(dos_extended_error, 0, 0, 0, 0).ax;
    return (code == dos_sharing_violation || code == dos_lock_violation) ? error_sharing
                                                                        : error_access_denied;
}

uint8_t open_error(uint16_t code) {
    if (code == dos_path_not_found) return error_path_not_found;
    if (code == dos_access_denied) return denied_error();
    return error_file_not_found;
}

InputFile& open_file(uint8_t channel) {
    if (file.mode != input_mode || file.channel != channel) raise_error(error_bad_channel, place_input);
    return file;
}

// Reads the next block when every byte of the buffer has been handed out;
// false at the physical end of the file.
NEVER_INLINE bool fill_buffer(InputFile& f) {
    save_from_input_block();
    DosReply out = dos_request(dos_read, 0, f.handle, f.block_size, f.buffer, f.block_size);
    if (out.carry) {
        raise_critical_error(place_input);
        raise_error(f.device ? uint8_t{error_device_io} : denied_error(), place_input);
    }
    if (out.ax == 0) {
        f.data_remains = false;
        return false;
    }
    f.fill = out.ax < f.block_size ? out.ax : f.block_size;
    f.position = 0;
    return true;
}

// The next byte, left in place, or no_byte. In a disk file a Ctrl-Z ends the
// data for good and is never handed out.
inline int16_t next_byte(InputFile& f) {
    if (!f.data_remains) return no_byte;
    if (f.position == f.fill && !fill_buffer(f)) return no_byte;
    uint8_t byte = f.buffer[f.position];
    if (byte == end_of_file_mark && !f.device) {
        f.data_remains = false;
        return no_byte;
    }
    return byte;
}

// The byte at position, taken into the line.
void add_next_byte(InputFile& f) {
    add_to_line(f.buffer + f.position, 1);
    ++f.position;
}

}  // namespace

void forget_files() {
    file.mode = 0;
    name_opened = Text{nullptr, 0};
}

void open_for_input(Text name, uint8_t channel) {
    if (file.mode == input_mode) raise_error(error_channel_open, place_input);
    name_opened = name;

    // DOS itself takes a name without drive or directory as one in the
    // current directory of the current drive.
    static char path[128];
    uint16_t length = name.length < sizeof path - 1 ? name.length : sizeof path - 1;
    for (uint16_t i = 0; i < length; ++i) path[i] = static_cast<char>(name.bytes[i]);
    path[length] = 0;

    DosReply out = dos_request(dos_open, open_read_only, 0, 0, path, static_cast<uint16_t>(length + 1));
    if (out.carry) {
        raise_critical_error(place_input);
        raise_error(open_error(out.ax), place_input);
    }

    file.channel = channel;
    file.mode = input_mode;
    file.handle = out.ax;
    DosReply info = dos_request(dos_ioctl, ioctl_get_device_info, file.handle, 0, 0);
    file.device = !info.carry && (info.dx & device_is_character);
    if (file.device) {
        uint16_t raw = static_cast<uint16_t>((info.dx & 0x00FF) | device_raw_mode);  // DH must be 0
        dos_request(dos_ioctl, ioctl_set_device_info, file.handle, 0, raw);
    }
    file.block_size = file.device ? 1 : input_block_size;
    file.fill = 0;
    file.position = 0;
    file.data_remains = true;
}

namespace {

// The line at position by the rules, a byte at a time where they look at
// one; the block is read again as often as the line needs.
NEVER_INLINE Text read_line_across(InputFile& f) {
    if (next_byte(f) == no_byte) raise_error(error_past_end, place_input);
    begin_line();
    for (;;) {
        // The text up to the next control byte goes into the line at once.
        const uint8_t* text = f.buffer + f.position;
        uint16_t run = text_run_length(text, static_cast<uint16_t>(f.fill - f.position));
        add_to_line(text, run);
        f.position = static_cast<uint16_t>(f.position + run);

        int16_t byte = next_byte(f);
        if (byte == no_byte) break;
        if (byte == carriage_return) {
            ++f.position;
            if (next_byte(f) == line_feed) ++f.position;
            break;
        }
        if (byte == nul) {
            ++f.position;
            continue;
        }
        if (byte == line_feed) {
            // The LF bytes of a run and the byte after them are all data.
            do add_next_byte(f);
            while (next_byte(f) == line_feed);
            byte = next_byte(f);
            if (byte == no_byte) break;
            if (byte == nul) ++f.position;
            else add_next_byte(f);
            continue;
        }
        add_next_byte(f);  // any other control byte is data
    }
    return finished_line();
}

}  // namespace

Text read_line(uint8_t channel) {
    InputFile& f = open_file(channel);
    // Nearly every line is text up to a CR, with the byte after the CR in the
    // block too: it is taken where it lies. A Ctrl-Z after the CR is left for
    // the next look at the data, which ends there.
    if (f.data_remains) {
        const uint8_t* text = f.buffer + f.position;
        uint16_t left = static_cast<uint16_t>(f.fill - f.position);
        uint16_t run = text_run_length(text, left);
        if (run + 1 < left && text[run] == carriage_return) {
            // A branch, not arithmetic, on the LF: the next line's scan then
            // need not wait for the byte to be loaded.
            uint16_t after_cr = static_cast<uint16_t>(f.position + run + 1);
            if (LIKELY(text[run + 1] == line_feed)) f.position = static_cast<uint16_t>(after_cr + 1);
            else f.position = after_cr;
            return whole_line(text, run);
        }
    }
    return read_line_across(f);
}

// The scan's common case in one loop: a line of text up to a CR inside the
// block, then the next, with no call and no bookkeeping per line.
void pass_lines(uint8_t channel, Text lead) {
    InputFile& f = open_file(channel);
    if (!f.data_remains || lead.length < 2) return;
    const uint16_t first_two = static_cast<uint16_t>(lead.bytes[0] | lead.bytes[1] << 8);
    const uint8_t* const buffer = f.buffer;
    const uint16_t fill = f.fill;
    uint16_t position = f.position;
    uint16_t kept_length = kept_text().length;
    const uint8_t* last = nullptr;
    // Only positions move: the kept text is set once, to the last line taken.
    for (;;) {
        const uint8_t* text = buffer + position;
        uint16_t left = static_cast<uint16_t>(fill - position);
        uint16_t run = text_run_length(text, left);
        if (run + 1 >= left || text[run] != carriage_return) break;
        // A line read_line would refuse (5 or 14) is left to it.
        if (run > line_max_length || run > string_storage_size - kept_length) break;
        if (run >= 2 && static_cast<uint16_t>(text[0] | text[1] << 8) == first_two) break;
        // A branch on the LF, as in read_line: the next line's scan need not
        // wait for the byte.
        uint16_t after = static_cast<uint16_t>(position + run + 1);
        if (LIKELY(text[run + 1] == line_feed)) ++after;
        // The end test must find a byte other than Ctrl-Z without a read.
        if (after == fill || (buffer[after] == end_of_file_mark && !f.device)) break;
        position = after;
        last = text;
        kept_length = run;
    }
    if (!last) return;
    f.position = position;
    keep_text(Text{last, kept_length});
}

bool at_end(uint8_t channel) {
    InputFile& f = open_file(channel);
    return next_byte(f) == no_byte;
}

void close_files() {
    if (file.mode != input_mode) return;
    file.mode = 0;
    dos_request(dos_close, 0, file.handle, 0, 0);
}

Text input_file_name() { return name_opened; }
