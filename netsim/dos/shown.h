// NETSIM.COM's escaping: what the console shows of a file's bytes and of a
// name (one unit with netsim_main.cpp, which alone includes it).
#pragma once

#include "dos_codes.h"
#include "netsim_output.h"

// Bytes with each control byte (C0 but TAB where keep_tab, and DEL) as
// \xHH, so that none acts on the console, ANSI.SYS's ESC among them. CP437
// shows 80h-FFh as letters and signs.
static void write_shown(const char* bytes, uint32_t count, bool keep_tab) {
    uint32_t plain_from = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t c = static_cast<uint8_t>(bytes[i]);
        if ((c >= 0x20 && c != 0x7F) || (keep_tab && c == '\t')) continue;
        if (i > plain_from) write_bytes(bytes + plain_from, static_cast<uint16_t>(i - plain_from));
        const char escaped[4] = {'\\', 'x', netsim::hex_digits[c >> 4], netsim::hex_digits[c & 15]};
        write_bytes(escaped, 4);
        plain_from = i + 1;
    }
    if (count > plain_from) write_bytes(bytes + plain_from, static_cast<uint16_t>(count - plain_from));
}

// A file's name as the command line gave it: the message stays one line.
static void write_name(const char* name) { write_shown(name, netsim::length_of(name), false); }

// Device information of a handle (function 44h); one that DOS cannot tell
// about counts as a device other than the console.
static uint16_t device_info(uint16_t handle) {
    DosReply info = dos_request(dos_ioctl, ioctl_get_device_info, handle, 0, 0);
    return info.carry ? static_cast<uint16_t>(device_is_character) : info.dx;
}

// The console shows a file's bytes as write_shown does; a file or another
// device takes them as they are, so that /D's output loads again.
static bool output_is_console() {
    uint16_t info = device_info(standard_output);
    return (info & device_is_character) && (info & device_console_output);
}
