// Finding the end of a run of plain text bytes, or of NUL bytes, in the
// input block a machine word at a time, so that the line reader looks at
// each byte of a long line, or of a hole in the log, only once.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "compiler.h"
#include "platform_limits.h"

// A flag (80h) in each byte lane of word whose byte is below 20h. The lowest
// flag is exact; above it a borrow may raise false ones, which no caller
// looks at.
template <typename Word>
inline Word control_lanes(Word word) {
    constexpr Word ones = static_cast<Word>(~Word{0}) / 0xFF;  // 01h in every lane
    return static_cast<Word>((word - ones * 0x20) & ~word & (ones * 0x80));
}

// The lane of the lowest flag of lanes, which must hold one.
template <typename Word>
inline unsigned lowest_lane(Word lanes) { return lowest_set_bit(lanes) >> 3u; }

// How many bytes from the start of bytes[0, count) come before the first
// control byte (below 20h). CR, LF, NUL and Ctrl-Z, the bytes that the line
// rules look at, are control bytes; a TAB or another control byte stops the
// run too, and the reader takes it as data. Words are loaded in the
// machine's byte order, lowest address in the lowest lane (x86).
template <typename Word>
inline uint16_t text_run_length(const uint8_t* bytes, uint16_t count) {
    const uint8_t* at = bytes;
    const uint8_t* end = bytes + count;
    if constexpr (sizeof(Word) == 8) {
        // Four 64-bit words a turn: most lines of a server log end in the
        // second turn, so the loop's end is foreseen; the word that holds
        // the byte is chosen without a jump.
        for (uint16_t turns = static_cast<uint16_t>(count / (4 * sizeof(Word))); turns; --turns) {
            Word l0 = control_lanes(load_word<Word>(at)), l1 = control_lanes(load_word<Word>(at + sizeof(Word)));
            Word l2 = control_lanes(load_word<Word>(at + 2 * sizeof(Word)));
            Word l3 = control_lanes(load_word<Word>(at + 3 * sizeof(Word)));
            if (l0 | l1 | l2 | l3) {
                Word found = l3;
                uint16_t before = 3 * sizeof(Word);
                if (l2) found = l2, before = 2 * sizeof(Word);
                if (l1) found = l1, before = sizeof(Word);
                if (l0) found = l0, before = 0;
                return static_cast<uint16_t>((at - bytes) + before + lowest_lane(found));
            }
            at += 4 * sizeof(Word);
        }
    }
    // Two words a turn (the 32-bit word of DOS; with 64-bit words only what
    // is left of the count): a line of a few dozen bytes takes two or three.
    for (uint16_t turns = static_cast<uint16_t>((end - at) / (2 * sizeof(Word))); turns; --turns) {
        Word lanes = control_lanes(load_word<Word>(at)), later = control_lanes(load_word<Word>(at + sizeof(Word)));
        if (lanes | later) {
            // Which of the two words holds the byte is a toss-up from line to
            // line: it is chosen by a mask, not by a branch.
            Word second_only = static_cast<Word>(0) - static_cast<Word>(lanes == 0);
            Word found = lanes | (later & second_only);
            uint16_t before = static_cast<uint16_t>((at - bytes) + (second_only & sizeof(Word)));
            return static_cast<uint16_t>(before + lowest_lane(found));
        }
        at += 2 * sizeof(Word);
    }
    while (at < end && *at >= 0x20) ++at;
    return static_cast<uint16_t>(at - bytes);
}

inline uint16_t text_run_length(const uint8_t* bytes, uint16_t count) {
    return text_run_length<machine_word>(bytes, count);
}

// The bytes text_stop may read behind the control byte that stops it.
constexpr uint16_t text_run_overread = 2 * sizeof(machine_word);

// A flag (80h) in each lane of the word at word whose byte is below 20h or
// A0h and above, by one subtraction. The lowest flag is exact; above it a
// borrow may raise false ones.
template <typename Word>
ALWAYS_INLINE Word flagged_lanes(const uint8_t* word) {
    constexpr Word ones = static_cast<Word>(~Word{0}) / 0xFF;
    return static_cast<Word>((load_word<Word>(word) - ones * 0x20) & (ones * 0x80));
}

// The first byte at or behind bytes below 20h or of A0h and above, where a
// control byte is sure to come (the reader keeps a NUL behind its data).
// Two words a turn: most lines are a few dozen bytes.
template <typename Word>
ALWAYS_INLINE const uint8_t* first_flagged(const uint8_t* bytes) {
    constexpr Word ones = static_cast<Word>(~Word{0}) / 0xFF;
    constexpr uint16_t w = sizeof(Word);
    // The first word on its own: a line of a few bytes ends in it.
    if (Word lanes = flagged_lanes<Word>(bytes)) return bytes + lowest_lane(lanes);
    const uint8_t* at = bytes + w;
    for (;; at += 2 * w) {
        Word any = static_cast<Word>((load_word<Word>(at) - ones * 0x20) | (load_word<Word>(at + w) - ones * 0x20));
        if (any & (ones * 0x80)) break;
    }
    const uint8_t* word = forget_value(at);  // the words are loaded again, one after the other
    Word lanes = flagged_lanes<Word>(word);
    if (!lanes) lanes = flagged_lanes<Word>(word += w);
    return word + lowest_lane(lanes);
}

// The first control byte (below 20h) at or behind bytes, where one is sure
// to come.
template <typename Word>
ALWAYS_INLINE const uint8_t* text_stop(const uint8_t* bytes) {
    const uint8_t* stop = first_flagged<Word>(bytes);
    if (LIKELY(*stop < 0x20)) return stop;
    // A byte of A0h or above: a line that holds one likely holds more (a
    // code page's letters), so the rest is looked at by the exact test,
    // which costs a step more a word but flags no text.
    for (const uint8_t* at = stop + 1;; at += sizeof(Word)) {
        if (Word lanes = control_lanes(load_word<Word>(at))) return at + lowest_lane(lanes);
    }
}

inline uint8_t* first_flagged(uint8_t* bytes) { return const_cast<uint8_t*>(first_flagged<machine_word>(bytes)); }
inline machine_word flagged_lanes(const uint8_t* word) { return flagged_lanes<machine_word>(word); }
inline uint8_t* text_stop(uint8_t* bytes) { return const_cast<uint8_t*>(text_stop<machine_word>(bytes)); }

// How many bytes from the start of bytes[0, count) are NUL. A server that
// crashed leaves holes of them in its log, megabytes long: they are passed
// four words a turn.
template <typename Word>
inline uint16_t nul_run_length(const uint8_t* bytes, uint16_t count) {
    const uint8_t* at = bytes;
    const uint8_t* end = bytes + count;
    for (uint16_t turns = static_cast<uint16_t>(count / (4 * sizeof(Word))); turns; --turns) {
        if (load_word<Word>(at) | load_word<Word>(at + sizeof(Word)) | load_word<Word>(at + 2 * sizeof(Word)) |
            load_word<Word>(at + 3 * sizeof(Word)))
            break;
        at += 4 * sizeof(Word);
    }
    for (; end - at >= static_cast<ptrdiff_t>(sizeof(Word)); at += sizeof(Word)) {
        if (Word word = load_word<Word>(at)) return static_cast<uint16_t>((at - bytes) + lowest_lane(word));
    }
    while (at < end && *at == 0) ++at;
    return static_cast<uint16_t>(at - bytes);
}

inline uint16_t nul_run_length(const uint8_t* bytes, uint16_t count) {
    return nul_run_length<machine_word>(bytes, count);
}
