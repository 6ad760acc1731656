#include "input_file.h"

#include "errors.h"
#include "dos_request.h"
#include "sizes.h"

namespace {

constexpr uint8_t input_mode = 1;

struct InputFile {
    uint8_t channel;
    uint8_t mode;  // 0 closed, input_mode open for input
    uint16_t handle;
    uint16_t block_size;
    bool device;
};

InputFile file;
Text name_opened;

// The read request, filled once at the open: a read then only sets where
// its bytes go.
RepeatedRequest read_request;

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

}  // namespace

void forget_files() {
    file.mode = 0;
    name_opened = Text{nullptr, 0};
}

void open_file(Text name, uint8_t channel) {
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
    read_request = dos_repeated_request(dos_read, 0, file.handle, file.block_size);
}

void check_channel(uint8_t channel) {
    if (file.mode != input_mode || file.channel != channel) raise_error(error_bad_channel, place_input);
}

bool file_is_device() { return file.device; }

uint16_t file_block_size() { return file.block_size; }

uint16_t read_block(uint8_t* bytes) {
    DosReply out = dos_request_again(read_request, bytes, file.block_size);
    if (out.carry) {
        raise_critical_error(place_input);
        raise_error(file.device ? uint8_t{error_device_io} : denied_error(), place_input);
    }
    return out.ax < file.block_size ? out.ax : file.block_size;
}

void close_files() {
    if (file.mode != input_mode) return;
    file.mode = 0;
    dos_request(dos_close, 0, file.handle, 0, 0);
}

Text input_file_name() { return name_opened; }
