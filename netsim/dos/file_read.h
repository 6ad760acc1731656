// NETSIM.COM's read of the workstation file, and what it tells of a bad one
// (one unit with netsim_main.cpp, which alone includes it).
#pragma once

#include "dos_codes.h"
#include "netsim_output.h"
#include "shown.h"

// What a DOS error code of open or read means, in DOS's words.
// Rows rather than a switch, which the compiler made a table of 32 entries:
// the segment has few bytes to spare.
static const char* dos_error_words(uint16_t code) {
    static const struct {
        DosError code;
        const char* words;
    } table[] = {
        {dos_file_not_found, "file not found"},
        {dos_path_not_found, "path not found"},
        {dos_too_many_open_files, "too many open files"},
        {dos_access_denied, "access denied"},
        {dos_invalid_handle, "invalid handle"},
        {dos_sharing_violation, "sharing violation"},
        {dos_lock_violation, "lock violation"},
    };
    for (const auto& row : table)
        if (row.code == code) return row.words;
    return nullptr;
}

// A bad workstation file: the file, the line when there is one, what is
// wrong, as the Linux side tells it; a failed request adds DOS's words for
// it and its code, "file not found (error 2)".
static void report_file_error(const char* name, uint16_t line, const char* what, uint16_t dos_code = 0) {
    write_text("NETSIM: ");
    write_name(name);
    write_text(": ");
    if (line) {
        write_text("line ");
        write_number(line);
        write_text(": ");
    }
    write_text(what);
    if (dos_code) {
        const char* words = dos_error_words(dos_code);
        write_text(": ");
        write_text(words ? words : "DOS error");
        write_text(" (error ");
        write_number(dos_code);
        write_text(")");
    }
    write_line_end();
}

// Bytes that each read of the workstation file asks for: NETSIM's own, as
// DOS reads a disk file.
constexpr uint16_t workstation_read_size = disk_read_size;

// Reads the whole file into buffer, up to capacity bytes; length reaches
// capacity when the file holds that much or more. false with what failed,
// and the DOS error code of a request that failed (else 0).
static bool read_file(const char* name, char* buffer, uint16_t capacity, uint16_t& length, const char*& what,
               uint16_t& failure) {
    uint16_t name_size = static_cast<uint16_t>(netsim::length_of(name) + 1);  // with its closing 00h
    DosReply out = dos_request(dos_open, open_read_only, 0, 0, name, name_size);
    failure = 0;
    if (out.carry) {
        what = "cannot open the workstation file";
        failure = out.ax;
        return false;
    }
    uint16_t handle = out.ax;
    length = 0;
    // DOS opens a device by its name (NUL, PRN, CON) wherever it stands:
    // never read as a file, which would wait for the keyboard or never end.
    if (device_info(handle) & device_is_character) {
        dos_request(dos_close, 0, handle, 0, 0);
        what = "the workstation file is a device, not a regular file";
        return false;
    }
    while (length < capacity) {
        uint16_t room = static_cast<uint16_t>(capacity - length);
        uint16_t block = room < workstation_read_size ? room : workstation_read_size;
        out = dos_request(dos_read, 0, handle, block, buffer + length, block);
        if (out.carry) {
            what = "cannot read the workstation file";
            failure = out.ax;
            break;
        }
        if (out.ax == 0) break;
        length = static_cast<uint16_t>(length + out.ax);
    }
    dos_request(dos_close, 0, handle, 0, 0);
    return failure == 0;
}
