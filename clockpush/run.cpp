#include "run.h"

#include "dos.h"
#include "dos_codes.h"
#include "records.h"
#include "requests.h"

namespace {

constexpr uint8_t space_key = 0x20;
constexpr uint8_t no_key = 0x1A;        // what input that has run out counts as

constexpr char banner[] = " clockpush - sets the file server's date and time from this PC's clock\n";
constexpr char usage_lines[] =
    " Usage clockpush /[options] \n"
    "                i=invisible - program produces no output \n"
    "                b=backjump  - program checks for server time leaping backwards \n";
constexpr char no_shell_line[] = " Please load NETx or VLM's\n";
constexpr char not_logged_in_line[] = " You must be logged in to use hourmark\n";
constexpr char warning_lines[] =
    "\n Warning this brackwell will cause the servers \n"
    " time to jump backwards press space to call  \n"
    " any other key to cancel....\n";

constexpr char status_successful[] = "Time Change Successful";
constexpr char status_warning[] = "Warning";
constexpr char status_refused[] = "No Operator Privelege - Time Change Unsuccessful";

// Standard output is gathered here and written with function 40h.
char output[128];
uint16_t output_length;

void flush_output() {
    if (output_length == 0) return;
    shell_request.ah = dos_write;
    shell_request.bx = standard_output;
    shell_request.cx = output_length;
    shell_request.ds = data_segment();
    shell_request.dx = buffer_offset(output, output_length);
    call_int21(shell_request);  // a failed write goes unnoticed
    output_length = 0;
}

void put_byte(char c) {
    if (output_length == sizeof output) flush_output();
    output[output_length++] = c;
}

void put_char(char c) {
    if (c != '\n') return put_byte(c);
    for (uint16_t i = 0; i < line_end_length; ++i) put_byte(line_end[i]);
}

void put_padding(char fill, uint16_t count) {
    while (count--) put_char(fill);
}

uint16_t text_length(const char* text) {
    uint16_t n = 0;
    while (text[n]) ++n;
    return n;
}

// One conversion: the value's characters, padded to width.
void put_field(const char* chars, uint16_t length, bool left, char fill, uint16_t width) {
    uint16_t padding = length < width ? width - length : 0;
    if (!left) put_padding(fill, padding);
    for (uint16_t i = 0; i < length; ++i) put_char(chars[i]);
    if (left) put_padding(' ', padding);
}

void put_number(uint16_t number, bool left, char fill, uint16_t width) {
    char digits[5];  // 65535 at most
    uint16_t first = sizeof digits;
    do {
        digits[--first] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number);
    put_field(digits + first, static_cast<uint16_t>(sizeof digits - first), left, fill, width);
}

FormatValue text(const char* t) { return FormatValue{t, 0}; }
FormatValue number(uint16_t n) { return FormatValue{"", n}; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool contains(const char* word, uint16_t length, const char* part) {
    uint16_t part_length = text_length(part);
    for (uint16_t at = 0; at + part_length <= length; ++at) {
        uint16_t i = 0;
        while (i < part_length && word[at + i] == part[i]) ++i;
        if (i == part_length) return true;
    }
    return false;
}

bool contains_letter(const char* word, uint16_t length, char letter) {
    for (uint16_t i = 0; i < length; ++i)
        if (word[i] == letter) return true;
    return false;
}

void print_report(uint16_t connection) {
    print_headers();
    print_pc_line();
    print_server_line(connection);
}

void set_status(const char* status) {
    copy_text(server_row(current_connection).status_text, status, status_text_size);
}

// Keys redirected from a file that has run out: DOS's answer to function
// 08h is then no key at all (DOSBox repeats the last one read), and it must
// never pass for the space bar.
bool input_has_run_out() {
    shell_request.ah = dos_ioctl;
    shell_request.al = ioctl_get_device_info;
    shell_request.bx = standard_input;
    call_int21(shell_request);
    if (last_reply.carry || (last_reply.dx & device_is_character)) return false;
    shell_request.al = ioctl_input_status;
    call_int21(shell_request);
    return !last_reply.carry && low_byte(last_reply.ax) == 0;
}

uint8_t read_key() {
    if (input_has_run_out()) return no_key;
    shell_request.ah = dos_read_key;
    call_int21(shell_request);
    return low_byte(last_reply.ax);
}

void end_process(uint16_t code) {
    flush_output();
    shell_request.ah = dos_exit;
    shell_request.al = static_cast<uint8_t>(code);
    call_int21(shell_request);
}

// The run after the server has been read, when the set would move the
// server's clock backwards and the user asked to be warned.
uint16_t warning_path() {
    set_status(status_warning);
    print_report(current_connection);
    print_text(warning_lines);  // only option b leads here, and it clears invisible_mode
    exit_status = exit_cancelled;
    if (read_key() != space_key) return exit_status;
    set_status(status_successful);
    exit_status = exit_agreed;
    if (set_server_clock() != 0) {
        set_status(status_refused);
        exit_status = exit_refused;
    }
    print_report(current_connection);
    return exit_status;
}

}  // namespace

void print_text(const char* t) {
    for (; *t; ++t) put_char(*t);
    flush_output();
}

void print_formatted(const char* format, const FormatValue* values, uint16_t count) {
    uint16_t next = 0;
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            put_char(*f);
            continue;
        }
        bool left = false;
        char fill = ' ';
        for (++f; *f == '-' || *f == '0'; ++f) {
            if (*f == '-') left = true;
            else fill = '0';
        }
        uint16_t width = 0;
        for (; *f >= '0' && *f <= '9'; ++f) width = static_cast<uint16_t>(width * 10 + (*f - '0'));
        if (*f == 0) break;
        if (*f != 's' && *f != 'd') {
            put_char(*f);  // "%%" and anything unknown stand for themselves
            continue;
        }
        if (next >= count) continue;
        const FormatValue& value = values[next++];
        if (*f == 's')
            put_field(value.text, text_length(value.text), left, ' ', width);
        else
            put_number(value.number, left, left ? ' ' : fill, width);  // '-' wins over '0'
    }
    flush_output();
}

uint16_t take_options(const char* tail, uint16_t length) {
    // Split into words at blanks and tabs; a stretch in double quotes stays
    // one word. Only the first word is kept: a second is an error anyway.
    char word[128];
    uint16_t word_length = 0;
    uint16_t words = 0;
    uint16_t i = 0;
    for (;;) {
        while (i < length && is_blank(tail[i])) ++i;
        if (i >= length) break;
        ++words;
        bool quoted = false;
        for (; i < length && (quoted || !is_blank(tail[i])); ++i) {
            if (tail[i] == '"') quoted = !quoted;
            else if (words == 1 && word_length < sizeof word) word[word_length++] = tail[i];
        }
    }
    if (words == 0) return 1;
    if (words > 1 || word_length > 3) return 0;
    for (uint16_t k = 0; k < word_length; ++k)
        if (word[k] >= 'A' && word[k] <= 'Z') word[k] = static_cast<char>(word[k] - 'A' + 'a');
    if (!contains(word, word_length, "/i") && !contains(word, word_length, "/b")) return 0;
    if (contains_letter(word, word_length, 'i')) invisible_mode = 1;
    if (contains_letter(word, word_length, 'b')) {
        invisible_mode = 0;  // b wins: a warning must be seen
        backjump_check = 1;
    }
    return 1;
}

void print_headers() {
    if (invisible_mode) return;
    print_text("                                                                     Max   Curr\n");
    print_text("Server                  Level Date                          Time     Conns Conns\n");
}

void print_pc_line() {
    copy_text(pc_line.name, "Your PC", server_name_size);
    read_dos_version();
    read_local_date();
    read_local_time();
    if (invisible_mode) return;
    const FormatValue values[] = {
        text(pc_line.name),         number(pc_line.version), number(pc_line.subversion),
        text(pc_line.weekday_name), number(pc_line.day),     text(pc_line.month_name),
        number(pc_line.year),       number(pc_line.hour),    number(pc_line.minute),
        number(pc_line.second),
    };
    print_formatted("%-23s %-1d.%02d  %-10s  %-2d %-10s '%02d %02d:%02d:%02d \n", values,
                    sizeof values / sizeof values[0]);
}

void print_server_line(uint16_t connection) {
    get_server_clock(connection);
    if (invisible_mode) return;
    const ServerStatus& row = server_row(connection);
    const FormatValue values[] = {
        text(row.name),           number(row.version),         number(row.subversion),
        text(row.weekday_name),   number(row.day),             text(row.month_name),
        number(row.year),         number(row.hour),            number(row.minute),
        number(row.second),       number(row.max_connections), number(row.connections_in_use),
        text(row.status_text),
    };
    // The subversion is left-aligned ("%-02d"): 2 shows as "2 ", unlike the
    // PC line's zero-padded minor version.
    print_formatted(
        "%-23s %-1d.%-02d  %-10s  %-2d %-10s '%02d %02d:%02d:%02d %-4d  %-3d  \n %-80s\n", values,
        sizeof values / sizeof values[0]);
}

uint16_t run_clockpush(const char* tail, uint16_t length) {
    if (!take_options(tail, length)) {
        print_text(usage_lines);
        return exit_usage;
    }
    if (!invisible_mode) print_text(banner);

    read_access_flag = 0;
    write_access_flag = 0;
    if (!get_access_level(read_access_flag, write_access_flag)) {
        if (!invisible_mode) print_text(no_shell_line);
        return exit_status = exit_no_shell;
    }
    if (read_access_flag < 1 || write_access_flag < 1) {
        if (!invisible_mode) print_text(not_logged_in_line);
        return exit_status = exit_not_logged_in;
    }

    current_connection = get_preferred_connection();
    get_server_info(current_connection);
    get_server_clock(current_connection);
    set_status(status_successful);

    if (clock_would_go_back() && backjump_check) return warning_path();

    uint16_t refused = check_console_privilege() != 0;
    if (refused) set_status(status_refused);
    print_report(current_connection);
    if (set_server_clock() != 0) refused = 1;  // not shown: the report came before the set
    exit_status = refused ? exit_refused : exit_agreed;
    return exit_status;
}

int program_main(const char* tail, uint16_t length) {
    uint16_t code = run_clockpush(tail, length);
    end_process(code);
    return code;
}
