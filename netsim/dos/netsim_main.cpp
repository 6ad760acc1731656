// NETSIM.COM: the simulated workstation resident on DOS.
//   NETSIM FILE   load the workstation file and stay resident; when NETSIM
//                 is resident already, replace its state instead
//   NETSIM /D     print the resident state as a workstation file
//   NETSIM /U     unhook and free the resident NETSIM
#include "command_tail.h"
#include "dos_codes.h"
#include "dos_request.h"
#include "far.h"
#include "lost_output.h"
#include "file_text.h"
#include "resident.h"

extern "C" char __image_end[];  // com.ld: end of code, data and bss

namespace {

enum : int {
    exit_done = 0,
    exit_failed = 1,       // usage, not resident, cannot unload
    exit_output_lost = 2,  // /D's state did not reach standard output whole
    exit_bad_file = 8,     // missing or bad workstation file, as on Linux
};

// Standard output as the run has written it: once a write falls short (a
// full disk) or fails, nothing more goes, and the loss is told at the end.
struct Output {
    uint16_t written;  // bytes that went
    bool lost;
    bool failed;       // a write failed rather than fell short
} output;

void write_bytes(const char* bytes, uint16_t count) {
    if (output.lost) return;
    DosReply out = dos_write_bytes(standard_output, bytes, count);
    if (!out.carry) output.written = static_cast<uint16_t>(output.written + out.ax);
    output.lost = out.carry || out.ax != count;
    output.failed = out.carry;
}

void write_text(const char* text) { write_bytes(text, netsim::length_of(text)); }

void write_number(uint16_t value) {
    char digits[10];
    write_bytes(digits, netsim::decimal(value, 1, digits));
}

void write_line_end() { write_bytes(line_end, line_end_length); }

// A loss of standard output, told on standard error in the words that the
// programs tell one with.
const char disk_full_words[] = DISK_FULL_TOLD "\r\n";
constexpr uint16_t disk_full_words_length = sizeof disk_full_words - 1;

void tell(const char* text) { dos_write_bytes(standard_error, text, netsim::length_of(text)); }

void tell_lost_output() {
    if (!output.lost) return;
    tell("NETSIM: standard output: ");
    tell(output.failed ? WRITE_FAULT_TOLD "\r\n" : disk_full_words);
}

const char last_set_key[] = "last_set";
const char last_set_note[] = "# last set: ";

bool starts_with(const char* text, uint32_t length, const char* prefix) {
    uint16_t n = netsim::length_of(prefix);
    return length >= n && netsim::same(text, n, prefix);
}

// The key's line as netsim_format writes it, or as the file had it.
bool is_last_set_line(const char* line, uint32_t length) {
    uint16_t n = sizeof last_set_key - 1;
    return length > n && netsim::same(line, n, last_set_key) && (netsim::is_blank(line[n]) || line[n] == '=');
}

// The date and time that the last set request carried, in words, as a
// comment line: "# last set: 14 Mar 95 09:05:07", the year in the request's
// two digits. Nothing for a request too short or one that holds no date and
// time.
void write_last_set_note() {
    const uint8_t* b = workstation.last_set + 3;  // after the length word and CAh: yy mm dd hh mm ss
    if (workstation.last_set_length < 9 || b[1] < 1 || b[1] > 12) return;
    for (uint8_t i = 0; i < 6; ++i)
        if (b[i] > 99) return;
    char note[] = "# last set: dd Mmm yy hh:mm:ss";
    netsim::decimal(b[2], 2, note + 12);
    const char* month = "JanFebMarAprMayJunJulAugSepOctNovDec" + 3 * (b[1] - 1);
    for (uint8_t i = 0; i < 3; ++i) note[15 + i] = month[i];
    netsim::decimal(b[0], 2, note + 19);
    for (uint8_t i = 0; i < 3; ++i) netsim::decimal(b[3 + i], 2, note + 22 + 3 * i);
    write_bytes(note, sizeof note - 1);
    write_line_end();
}

// Bytes with each control byte (C0 but TAB where keep_tab, and DEL) as
// \xHH, so that none acts on the console, ANSI.SYS's ESC among them. CP437
// shows 80h-FFh as letters and signs.
void write_shown(const char* bytes, uint32_t count, bool keep_tab) {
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
void write_name(const char* name) { write_shown(name, netsim::length_of(name), false); }

// Device information of a handle (function 44h); one that DOS cannot tell
// about counts as a device other than the console.
uint16_t device_info(uint16_t handle) {
    DosReply info = dos_request(dos_ioctl, ioctl_get_device_info, handle, 0, 0);
    return info.carry ? static_cast<uint16_t>(device_is_character) : info.dx;
}

// The console shows a file's bytes as write_shown does; a file or another
// device takes them as they are, so that /D's output loads again.
bool output_is_console() {
    uint16_t info = device_info(standard_output);
    return (info & device_is_character) && (info & device_console_output);
}

// Writes text with every line ended by CR LF, whichever of LF, CR LF or CR
// alone it came with, and the last set's note after its line, in place of
// any note that came with the text (the state was loaded from an earlier /D).
void write_lines(const char* text, uint16_t length) {
    bool console = output_is_console();
    for (uint32_t start = 0; start < length;) {
        netsim::Line line = netsim::line_at(text, length, start);
        start = line.next;
        const char* at = text + line.start;
        bool last = line.next == line.start + line.length;  // without a line end: as it came
        if (!last && starts_with(at, line.length, last_set_note)) continue;
        if (console) write_shown(at, line.length, true);
        else write_bytes(at, static_cast<uint16_t>(line.length));
        if (last) break;
        write_line_end();
        if (is_last_set_line(at, line.length)) write_last_set_note();
    }
}

bool free_block(uint16_t segment) { return !dos_memory_request(dos_free_memory, segment, 0).carry; }

uint16_t offset_of(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// The resident NETSIM: its segment, and a copy of its record. false when
// none answers the install check.
struct Found {
    uint16_t segment;
    ResidentRecord record;
};

bool find(Found& found) {
    uint32_t at = find_resident();
    if (!at) return false;
    found.segment = static_cast<uint16_t>(at >> 16);
    far_copy(data_segment(), offset_of(&found.record), found.segment, static_cast<uint16_t>(at),
             sizeof found.record);
    for (uint8_t i = 0; i < sizeof found.record.signature; ++i)
        if (found.record.signature[i] != netsim_resident.signature[i]) return false;
    return found.record.state_size == sizeof(Workstation);
}

// What a DOS error code of open or read means, in DOS's words.
// Rows rather than a switch, which the compiler made a table of 32 entries:
// the segment has few bytes to spare.
const char* dos_error_words(uint16_t code) {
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

// Moves standard output's place back by count bytes (function 42h from the
// present place: CX:DX is minus count).
bool seek_back(uint16_t count) {
    uint32_t distance = 0u - count;
    return !dos_request(dos_seek, seek_from_current, standard_output, static_cast<uint16_t>(distance >> 16),
                        static_cast<uint16_t>(distance))
                .carry;
}

// What /D left of the state on a full disk must not load as a state: the
// first bytes it wrote become the words of the loss, a line that no
// workstation file holds, and the file ends after them. In place, so the
// full disk takes it (a device takes no write short). What went is read
// back into buffer first, but for its last byte: DOSBox's FAT code writes
// a sector back only once a request has read one (and ends no file but at
// its end).
void spoil_cut_state(char* buffer) {
    const uint16_t back = output.written;
    const uint16_t n = back < disk_full_words_length ? back : disk_full_words_length;
    if (back == 0 || !seek_back(back)) return;
    dos_request(dos_read, 0, standard_output, static_cast<uint16_t>(back - 1), buffer, back);
    if (!seek_back(static_cast<uint16_t>(back - 1))) return;
    dos_write_bytes(standard_output, disk_full_words, n);
    dos_write_bytes(standard_output, disk_full_words, 0);  // nothing written: the file ends here
}

// A bad workstation file: the file, the line when there is one, what is
// wrong, as the Linux side tells it; a failed request adds DOS's words for
// it and its code, "file not found (error 2)".
void report_file_error(const char* name, uint16_t line, const char* what, uint16_t dos_code = 0) {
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

// Reads the whole file into buffer, up to capacity bytes; length reaches
// capacity when the file holds that much or more. false with what failed,
// and the DOS error code of a request that failed (else 0).
bool read_file(const char* name, char* buffer, uint16_t capacity, uint16_t& length, const char*& what,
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
        uint16_t block = room < input_block_size ? room : input_block_size;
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

uint16_t psp_word(uint8_t offset) {
    uint16_t psp = data_segment();  // a .COM file: the PSP heads its segment
    return static_cast<uint16_t>(far_peek(psp, offset) | far_peek(psp, static_cast<uint16_t>(offset + 1)) << 8);
}

// Every handle of the PSP's table, the five inherited (and a redirection)
// too: DOS closes none for a program that stays resident, nor at the unload,
// so each load would keep its files open, unflushed, for good.
void close_handles() {
    uint16_t count = psp_word(psp_handle_count);
    for (uint16_t handle = 0; handle < count; ++handle)
        dos_request(dos_close, 0, handle, 0, 0);  // a handle that is not open: error 6, nothing to do
}

// The environment is not needed while resident: free it and clear the
// PSP's pointer to it (PSP:2Ch) so that nothing takes the freed block for it.
void free_environment() {
    uint16_t env = psp_word(psp_environment);
    if (!env) return;
    free_block(env);
    far_poke(data_segment(), psp_environment, 0);
    far_poke(data_segment(), psp_environment + 1, 0);
}

[[noreturn]] void stay_resident() {
    dos_request(dos_stay_resident, exit_done, 0, 0, static_cast<uint16_t>((offset_of(__image_end) + 15u) >> 4));
    for (;;) {
    }
}

int load(const char* name) {
    char text[netsim_text_size + 1];  // one byte more: the parser refuses a file that is too long
    uint16_t length = 0;
    const char* what;
    uint16_t code;
    if (!read_file(name, text, sizeof text, length, what, code)) {
        report_file_error(name, 0, what, code);
        return exit_bad_file;
    }
    NetsimError error;
    if (!netsim_parse(text, length, workstation, error)) {
        report_file_error(name, error.line, error.what);
        return exit_bad_file;
    }

    Found found;
    if (find(found)) {
        far_copy(found.segment, found.record.state_offset, data_segment(), offset_of(&workstation),
                 sizeof workstation);
        write_text("NETSIM: workstation replaced from ");
        write_name(name);
        write_line_end();
        return exit_done;
    }

    ResidentRecord& r = netsim_resident;
    r.old_int21 = interrupt_vector(dos_interrupt);
    r.old_int2f = interrupt_vector(multiplex_interrupt);
    r.state_offset = offset_of(&workstation);
    r.int21_entry = offset_of(reinterpret_cast<const void*>(netsim_int21));
    r.int2f_entry = offset_of(reinterpret_cast<const void*>(netsim_int2f));
    write_text("NETSIM: workstation loaded from ");
    write_name(name);
    write_line_end();

    // The last message is out: nothing that stays needs a handle or the
    // environment.
    tell_lost_output();
    close_handles();
    free_environment();
    set_interrupt_vector(multiplex_interrupt, {r.int2f_entry, data_segment()});
    set_interrupt_vector(dos_interrupt, {r.int21_entry, data_segment()});
    stay_resident();
}

int show() {
    Found found;
    if (!find(found)) {
        write_text("NETSIM is not resident\r\n");
        return exit_failed;
    }
    far_copy(data_segment(), offset_of(&workstation), found.segment, found.record.state_offset,
             sizeof workstation);
    char file[3 * netsim_text_size];  // the kept text, appended keys, the requests
    uint32_t length;
    if (!netsim_format(workstation, file, sizeof file, length)) {
        write_text("NETSIM: the state does not fit the output buffer\r\n");
        return exit_failed;
    }
    write_lines(file, static_cast<uint16_t>(length));
    if (!output.lost) return exit_done;
    if (!output.failed) spoil_cut_state(file);
    return exit_output_lost;
}

int unload() {
    Found found;
    if (!find(found)) {
        write_text("NETSIM is not resident\r\n");
        return exit_failed;
    }
    const ResidentRecord& r = found.record;
    FarPointer now21 = interrupt_vector(dos_interrupt), now2f = interrupt_vector(multiplex_interrupt);
    if (now21.segment != found.segment || now21.offset != r.int21_entry ||
        now2f.segment != found.segment || now2f.offset != r.int2f_entry) {
        write_text("NETSIM: another program has hooked INT 21h or INT 2Fh since, cannot unload\r\n");
        return exit_failed;
    }
    set_interrupt_vector(dos_interrupt, r.old_int21);
    set_interrupt_vector(multiplex_interrupt, r.old_int2f);
    if (!free_block(found.segment)) {
        write_text("NETSIM: unhooked, but its memory could not be freed\r\n");
        return exit_failed;
    }
    write_text("NETSIM unloaded\r\n");
    return exit_done;
}

int usage() {
    write_text("usage: NETSIM FILE   load the workstation file (or replace the resident state)\r\n"
               "       NETSIM /D     show the resident state\r\n"
               "       NETSIM /U     unload\r\n");
    return exit_failed;
}

bool is_option(const char* word, uint16_t length, char letter) {
    return length == 2 && word[0] == '/' && (word[1] | 0x20) == letter;
}

}  // namespace

int program_main(const char* tail, uint16_t length) {
    char word[128];
    uint16_t word_length;
    int code;
    if (split_command_tail(tail, length, word, sizeof word - 1, word_length) != 1 || word_length == 0) code = usage();
    else if (is_option(word, word_length, 'd')) code = show();
    else if (is_option(word, word_length, 'u')) code = unload();
    else if (word[0] == '/' || word[0] == '-') code = usage();  // no other option: never a file's name
    else {
        word[word_length] = 0;  // a file's name, as DOS takes one
        code = load(word);
    }
    tell_lost_output();
    return code;
}
