// DOS's vocabulary, named once: the INT 21h functions the programs, the
// personalities and the simulator use (with the registers each takes and
// gives), the NetWare shell's functions, device-information bits, standard
// handles, DOS error codes and the critical-error (INT 24h) codes.
// Numbers only: nothing here depends on a build.
#pragma once

#include <stdint.h>

// The interrupts of DOS's services, and the processor's two that a run takes over.
enum DosInterrupt : uint8_t {
    divide_error_interrupt = 0x00,    // the processor's: a division by zero or that overflows
    overflow_interrupt = 0x04,        // the processor's: INTO with the overflow flag set
    dos_interrupt = 0x21,             // the functions below
    critical_error_interrupt = 0x24,  // DOS calls it when a device fails: AH and DI tell how
    multiplex_interrupt = 0x2F,       // AH a resident program's ID, AL 00h its install check
};

// INT 21h functions, in AH.
enum DosFunction : uint8_t {
    dos_character_output = 0x02,   // DL to the console (07h: the bell)
    dos_read_key = 0x08,           // one key without echo, in AL
    dos_current_drive = 0x19,      // AL: 0 for A:, 1 for B:, ...
    dos_set_vector = 0x25,         // AL interrupt, DS:DX the new handler
    dos_get_date = 0x2A,           // CX year, DH month, DL day, AL weekday (0 Sunday)
    dos_get_time = 0x2C,           // CH hour, CL minute, DH second, DL hundredths
    dos_get_version = 0x30,        // AL 00h or 01h; AL major, AH minor
    dos_stay_resident = 0x31,      // AL exit code, DX paragraphs kept from the PSP
    dos_break_state = 0x33,        // AL 00h get into DL, 01h set from DL
    dos_get_vector = 0x35,         // AL interrupt; the handler in ES:BX
    dos_create = 0x3C,             // DS:DX name, CX attributes; handle in AX, the file emptied
    dos_open = 0x3D,               // DS:DX name, AL access code; handle in AX
    dos_close = 0x3E,              // BX handle
    dos_read = 0x3F,               // BX handle, CX bytes to DS:DX; count in AX
    dos_write = 0x40,              // BX handle, CX bytes from DS:DX; count in AX (CX 0: the file ends here)
    dos_seek = 0x42,               // AL origin (DosSeekOrigin), BX handle, CX:DX distance; DX:AX the new place
    dos_ioctl = 0x44,              // AL subfunction (DosIoctl), BX handle
    dos_current_directory = 0x47,  // DL drive (0 current), 64 bytes to DS:SI
    dos_allocate_memory = 0x48,    // BX paragraphs; segment in AX, else BX the largest free
    dos_free_memory = 0x49,        // ES the block's segment
    dos_resize_memory = 0x4A,      // ES the block's segment, BX its new size in paragraphs
    dos_exit = 0x4C,               // AL exit code
    dos_list_of_lists = 0x52,      // ES:BX DOS's list of lists; the first memory block's segment at ES:BX-2
    dos_extended_error = 0x59,     // BX 0; AX code, BH class, BL action, CH locus
    dos_commit_file = 0x68,        // (DOS 3.3+) BX handle: what DOS holds for it written out
};

// Subfunctions of function 44h, in AL.
enum DosIoctl : uint8_t {
    ioctl_get_device_info = 0x00,  // device information of BX in DX
    ioctl_set_device_info = 0x01,  // DX the new information (DH 0)
    ioctl_input_status = 0x06,     // AL FFh ready, 00h not ready or at the end
};

// Where function 42h counts the distance from, in AL.
enum DosSeekOrigin : uint8_t {
    seek_from_current = 0x01,  // the file's present place
};

// Subfunctions of function 33h, in AL.
enum DosBreakState : uint8_t {
    break_state_get = 0x00,  // the Ctrl-Break checking state into DL
    break_state_set = 0x01,  // the state from DL (0 off, 1 on)
};

// Device-information word of function 44h/00h.
enum DeviceInfo : uint16_t {
    device_console_input = 0x0001,   // (a device) the console's input
    device_console_output = 0x0002,  // (a device) the console's output
    device_null = 0x0004,            // (a device) NUL
    device_special = 0x0010,         // (a device) the console's output through INT 29h
    device_raw_mode = 0x0020,        // (a device) bytes pass without Ctrl-Z, Ctrl-C or Ctrl-S
    device_not_at_end = 0x0040,      // (a device) input not at its end
    device_is_character = 0x0080,    // a character device; clear: a disk file
    device_character_driver = 0x8000,  // (a device) its driver's attribute: a character device
    file_drive_mask = 0x003F,        // (a disk file) its drive, 0 for A:
};

// Drive numbers of functions 19h and 44h/00h count from 0 for A:.
constexpr uint8_t drive_c = 2;

// Whole words of function 44h/00h, as DOS gives them for the kinds of file
// a run meets.
enum DeviceInfoWord : uint16_t {
    device_info_file_on_c = drive_c,  // 0002h: a disk file on C:
    device_info_character =           // 80C0h: a character device other than CON and NUL
        device_character_driver | device_is_character | device_not_at_end,
    device_info_console =             // 80D3h: CON, through INT 29h
        device_info_character | device_special | device_console_output | device_console_input,
    device_info_null =                // 8084h: NUL
        device_character_driver | device_is_character | device_null,
};

// The handles every process starts with.
enum DosHandle : uint16_t {
    standard_input = 0,
    standard_output = 1,
    standard_error = 2,
    standard_printer = 4,  // the last of the five (3 is AUX, which no run uses)
};

// Words of the PSP (program segment prefix), at these offsets.
enum PspField : uint8_t {
    psp_environment = 0x2C,   // the environment's segment; 0 for none
    psp_handle_count = 0x32,  // entries of the process's handle table
};

// AL of function 30h: BH to hold the version flag rather than the OEM number.
constexpr uint8_t version_flag_in_bh = 0x01;

// Access code of function 3Dh: read only, no sharing bits.
constexpr uint8_t open_read_only = 0x00;

// The bytes that end a line of text: CR, and the LF that follows it.
constexpr uint8_t carriage_return = 0x0D, line_feed = 0x0A;

// Ctrl-Z: where a disk file's data ends when it is read as text, and the
// key (function 08h) that input which has run out counts as.
constexpr uint8_t end_of_file_mark = 0x1A;

// DOS error codes: AX after a failed request (carry set), and function 59h.
enum DosError : uint16_t {
    dos_invalid_function = 1,
    dos_file_not_found = 2,
    dos_path_not_found = 3,
    dos_too_many_open_files = 4,
    dos_access_denied = 5,
    dos_invalid_handle = 6,
    dos_invalid_access_code = 0x0C,
    dos_sharing_violation = 0x20,
    dos_lock_violation = 0x21,
    dos_disk_full = 0x27,               // (DOS 4+) insufficient disk space
    dos_network_access_denied = 0x41,
    dos_fail_on_critical_error = 0x53,  // the INT 24h handler answered "fail"
};

// What function 59h adds to the code: BH the class, BL the action, CH the locus.
enum ExtendedErrorClass : uint8_t {
    error_class_unknown = 0x0D,
};
enum ExtendedErrorAction : uint8_t {
    error_action_retry = 0x01,
};
enum ExtendedErrorLocus : uint8_t {
    error_locus_block_device = 0x02,
};

// Critical-error codes: DI's low byte on entry to INT 24h.
enum CriticalError : uint8_t {
    critical_write_protected = 0x00,
    critical_unknown_unit = 0x01,
    critical_not_ready = 0x02,
    critical_unknown_command = 0x03,
    critical_data_error = 0x04,
    critical_unknown_media = 0x07,
    critical_sector_not_found = 0x08,
    critical_out_of_paper = 0x09,
    critical_write_fault = 0x0A,
    critical_read_fault = 0x0B,
    critical_general_failure = 0x0C,
    critical_sharing_violation = 0x0D,
    critical_lock_violation = 0x0E,
    critical_invalid_disk_change = 0x0F,
};
constexpr uint8_t critical_answer_fail = 3;     // AL from INT 24h: fail the request
constexpr uint8_t critical_not_on_disk = 0x80;  // AH bit 7 into INT 24h: not a disk's data (a device, a FAT)

// The NetWare shell's INT 21h functions, in AH.
enum ShellFunction : uint8_t {
    shell_packet_request = 0xE3,  // DS:SI request packet (subfunction at byte 2), ES:DI reply
    shell_server_clock = 0xE7,    // seven bytes to DS:DX: year, month, day, h, m, s, weekday
    shell_connection = 0xF0,      // AL 01h: the preferred server's connection ID in AL
};

// Subfunctions of E3h, the third byte of the request packet.
enum ShellSubfunction : uint8_t {
    bindery_access_level = 0x46,
    server_information = 0x11,
    console_privileges = 0xC8,
    set_server_date_time = 0xCA,
};
constexpr uint8_t preferred_connection = 0x01;  // AL of function F0h
