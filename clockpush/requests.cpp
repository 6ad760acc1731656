#include "requests.h"

#include "dos_request.h"
#include "records.h"

namespace {

// Reply to E3h 11h: where the fields lie, counting the length word.
constexpr uint16_t info_reply_size = 130;
constexpr uint16_t info_name = 2;
constexpr uint16_t info_version = 50;
constexpr uint16_t info_subversion = 51;
constexpr uint16_t info_max_connections = 52;
constexpr uint16_t info_connections_in_use = 54;

// A 16-bit word as the machine loads it from memory: low byte first.
uint16_t load_word(const uint8_t* bytes) { return make_word(bytes[1], bytes[0]); }

// The first bytes of an E3h packet: the length of what follows (low byte
// first) and, in a request, the subfunction.
void put_length(uint8_t* packet, uint16_t length) {
    packet[0] = low_byte(length);
    packet[1] = high_byte(length);
}

// E3h; returns AL, the completion code.
uint8_t send_packet(const uint8_t* request, uint16_t request_size, uint8_t* reply,
                    uint16_t reply_size) {
    return low_byte(dos_packet_request(shell_packet_request, 0, request, request_size, reply, reply_size).ax);
}

// E3h with a one-byte request (the subfunction alone) and an empty reply.
uint8_t send_bare(uint8_t subfunction) {
    uint8_t request[3] = {0, 0, subfunction};
    put_length(request, 1);
    uint8_t reply[2] = {0, 0};
    return send_packet(request, sizeof request, reply, sizeof reply);
}

// Keys redirected from a file that has run out: DOS's answer to function
// 08h is then no key at all (DOSBox repeats the last one read), and it must
// never pass for the space bar.
bool input_has_run_out() {
    DosReply info = dos_request(dos_ioctl, ioctl_get_device_info, standard_input, 0, 0);
    if (info.carry || (info.dx & device_is_character)) return false;
    DosReply status = dos_request(dos_ioctl, ioctl_input_status, standard_input, 0, 0);
    return !status.carry && low_byte(status.ax) == 0;
}

}  // namespace

uint16_t get_access_level(uint16_t& read_flag, uint16_t& write_flag) {
    uint8_t request[3] = {0, 0, bindery_access_level};
    put_length(request, 1);
    uint8_t reply[7] = {0, 0, 0, 0, 0, 0, 0};  // access level, object ID high byte first
    put_length(reply, 5);
    if (send_packet(request, sizeof request, reply, sizeof reply) != 0) return 0;
    // Without a shell nothing fills the buffer, so the ID stays zero.
    if ((reply[3] | reply[4] | reply[5] | reply[6]) == 0) return 0;
    uint8_t level = reply[2];
    read_flag = level != 0 ? 1 : 0;
    write_flag = (level & 0xF0) != 0 ? 1 : 0;
    return 1;
}

uint16_t get_preferred_connection() {
    return low_byte(dos_request(shell_connection, preferred_connection, 0, 0, 0).ax);
}

uint16_t get_server_info(uint16_t connection) {
    uint8_t request[3] = {0, 0, server_information};
    put_length(request, 1);
    uint8_t reply[info_reply_size] = {};
    put_length(reply, info_reply_size - 2);
    if (send_packet(request, sizeof request, reply, sizeof reply) != 0) return 0;
    ServerStatus& row = server_row(connection);
    copy_text(row.name, reinterpret_cast<const char*>(reply + info_name), server_name_size);
    row.version = reply[info_version];
    row.subversion = reply[info_subversion];
    // The shell sends both counts high byte first.
    row.max_connections = swap_word_bytes(load_word(reply + info_max_connections));
    row.connections_in_use = swap_word_bytes(load_word(reply + info_connections_in_use));
    return 1;
}

void get_server_clock(uint16_t connection) {
    static_assert(sizeof server_clock == 7, "E7h's reply, byte for byte");
    server_clock = ServerClock{};  // what no shell writes reads as 0
    dos_request(shell_server_clock, 0, 0, 0, &server_clock, sizeof server_clock);
    ServerStatus& row = server_row(connection);
    row.year = server_clock.year;
    copy_text(row.month_name, month_name_of(server_clock.month), day_name_size);
    row.day = server_clock.day;
    copy_text(row.weekday_name, weekday_name_of(server_clock.weekday), day_name_size);
    row.hour = server_clock.hour;
    row.minute = server_clock.minute;
    row.second = server_clock.second;
}

uint16_t check_console_privilege() { return send_bare(console_privileges); }

uint16_t send_clock_set() {
    uint8_t request[9] = {0,
                          0,
                          set_server_date_time,
                          static_cast<uint8_t>(local_clock.year % 100),
                          local_clock.month,
                          local_clock.day,
                          local_clock.hour,
                          local_clock.minute,
                          local_clock.second};
    put_length(request, 7);
    uint8_t reply[2] = {0, 0};
    return send_packet(request, sizeof request, reply, sizeof reply);
}

void read_local_date() {
    DosReply date = dos_request(dos_get_date, 0, 0, 0, 0);
    uint8_t month = high_byte(date.dx);
    uint8_t weekday = low_byte(date.ax);
    local_clock.year = date.cx;
    local_clock.month = month;
    local_clock.day = low_byte(date.dx);
    local_clock.weekday = weekday;
    pc_line.year = static_cast<uint8_t>(date.cx % 100);
    copy_text(pc_line.month_name, month_name_of(month), day_name_size);
    pc_line.day = local_clock.day;
    copy_text(pc_line.weekday_name, weekday_name_of(weekday), day_name_size);
}

void read_local_time() {
    DosReply time = dos_request(dos_get_time, 0, 0, 0, 0);
    local_clock.hour = pc_line.hour = high_byte(time.cx);
    local_clock.minute = pc_line.minute = low_byte(time.cx);
    local_clock.second = pc_line.second = high_byte(time.dx);
    local_clock.hundredths = low_byte(time.dx);
}

void read_dos_version() {
    DosReply version = dos_request(dos_get_version, version_flag_in_bh, 0, 0, 0);
    pc_line.version = low_byte(version.ax);
    pc_line.subversion = high_byte(version.ax);
}

void write_output(const char* bytes, uint16_t length) {
    if (output_loss != output_whole) return;  // no output with a hole in it
    DosReply out = dos_write_bytes(standard_output, bytes, length);
    if (out.carry) output_loss = output_write_fault;
    else if (out.ax < length) output_loss = output_disk_full;
}

void write_error_text(const char* text) { dos_write_bytes(standard_error, text, text_length(text)); }

uint8_t read_key() {
    if (input_has_run_out()) return end_of_file_mark;
    return low_byte(dos_request(dos_read_key, 0, 0, 0, 0).ax);
}

void end_process(uint16_t code) {
    dos_request(dos_exit, static_cast<uint8_t>(code), 0, 0, 0);
}

uint16_t swap_word_bytes(uint16_t value) { return make_word(low_byte(value), high_byte(value)); }
