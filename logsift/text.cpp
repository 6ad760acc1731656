#include "text.h"

#include "errors.h"
#include "sizes.h"

namespace {

uint8_t storage[string_storage_size];
Text kept;          // in the storage, or still where the line was read
Text line;          // the line being read: in the input block, or in the storage behind the kept text
bool line_stored;   // the line lies at storage + kept.length

bool in_storage(const uint8_t* bytes) {
    uintptr_t at = reinterpret_cast<uintptr_t>(bytes), start = reinterpret_cast<uintptr_t>(storage);
    return at >= start && at - start < string_storage_size;
}

// Copies upwards: also right for a move to a lower address.
void copy_bytes(uint8_t* to, const uint8_t* from, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) to[i] = from[i];
}

// The kept text to the start of the storage, the line's room behind it.
void settle_kept_text() {
    if (kept.bytes != storage) copy_bytes(storage, kept.bytes, kept.length);
    kept.bytes = storage;
}

void store_line() {
    settle_kept_text();
    copy_bytes(storage + kept.length, line.bytes, line.length);
    line.bytes = storage + kept.length;
    line_stored = true;
}

}  // namespace

Text prefix(Text text, uint16_t length) {
    if (text.length > length) text.length = length;
    return text;
}

bool texts_equal(Text a, Text b) {
    if (a.length != b.length) return false;
    for (uint16_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

void clear_storage() {
    kept = Text{storage, 0};
    begin_line();
}

Text keep_text(Text text) {
    kept = text;
    begin_line();
    return kept;
}

Text kept_text() { return kept; }

void begin_line() {
    line.length = 0;  // where it lies is decided by its first bytes
    line_stored = false;
}

void add_to_line(const uint8_t* bytes, uint16_t count) {
    uint16_t room = static_cast<uint16_t>(line_max_length - line.length);
    uint16_t space = static_cast<uint16_t>(string_storage_size - kept.length - line.length);
    if (count > room || count > space)
        raise_error(room <= space ? error_line_too_long : error_out_of_string_space, place_input);
    if (count == 0) return;
    if (!line_stored) {
        if (line.length == 0) line.bytes = bytes;
        if (bytes == line.bytes + line.length) {  // the line goes on in the block: no copy
            line.length = static_cast<uint16_t>(line.length + count);
            return;
        }
        store_line();
    }
    copy_bytes(storage + kept.length + line.length, bytes, count);
    line.length = static_cast<uint16_t>(line.length + count);
}

Text finished_line() { return line; }

Text whole_line(const uint8_t* bytes, uint16_t count) {
    begin_line();
    if (count > line_max_length || count > string_storage_size - kept.length) add_to_line(bytes, count);  // raises
    line = Text{bytes, count};
    return line;
}

void save_from_input_block() {
    if (line_stored) return;  // the kept text was settled when the line moved in
    if (line.length) store_line();
    else if (!in_storage(kept.bytes)) settle_kept_text();
}
