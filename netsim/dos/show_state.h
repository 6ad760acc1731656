// NETSIM /D: the resident state printed as a workstation file (one unit with
// netsim_main.cpp, which alone includes it).
#pragma once

#include "exit_codes.h"
#include "netsim_output.h"
#include "resident_found.h"
#include "shown.h"

const char last_set_key[] = "last_set";
const char last_set_note[] = "# last set: ";

static bool starts_with(const char* text, uint32_t length, const char* prefix) {
    uint16_t n = netsim::length_of(prefix);
    return length >= n && netsim::same(text, n, prefix);
}

// The key's line as netsim_format writes it, or as the file had it.
static bool is_last_set_line(const char* line, uint32_t length) {
    uint16_t n = sizeof last_set_key - 1;
    return length > n && netsim::same(line, n, last_set_key) && (netsim::is_blank(line[n]) || line[n] == '=');
}

// The date and time that the last set request carried, in words, as a
// comment line: "# last set: 14 Mar 95 09:05:07", the year in the request's
// two digits. Nothing for a request too short or one that holds no date and
// time.
static void write_last_set_note() {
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

// Writes text with every line ended by CR LF, whichever of LF, CR LF or CR
// alone it came with, and the last set's note after its line, in place of
// any note that came with the text (the state was loaded from an earlier /D).
static void write_lines(const char* text, uint16_t length) {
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

// Moves standard output's place back by count bytes (function 42h from the
// present place: CX:DX is minus count).
static bool seek_back(uint16_t count) {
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
static void spoil_cut_state(char* buffer) {
    const uint16_t back = output.written;
    const uint16_t n = back < disk_full_words_length ? back : disk_full_words_length;
    if (back == 0 || !seek_back(back)) return;
    dos_request(dos_read, 0, standard_output, static_cast<uint16_t>(back - 1), buffer, back);
    if (!seek_back(static_cast<uint16_t>(back - 1))) return;
    dos_write_bytes(standard_output, disk_full_words, n);
    dos_write_bytes(standard_output, disk_full_words, 0);  // nothing written: the file ends here
}

static int show() {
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
