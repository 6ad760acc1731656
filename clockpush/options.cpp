/*
 * Takes the command tail through split_command_tail, lowers the single word's case and tests it
 * before touching any setting, so a rejected word changes nothing. The option letters are then
 * looked for anywhere in the word, which lets one slash serve two letters.
 */
#include "options.h"

#include "command_tail.h"
#include "records.h"

namespace {

bool contains(const char* word, uint16_t length, const char* part) {
    uint16_t part_length = text_length(part);
    // The sum is computed as int, so it cannot wrap; a part longer than the word ends the loop at
    // once.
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

}  // namespace

uint16_t take_options(const char* tail, uint16_t length) {
    // Only the first word is kept: a second is an error anyway.
    char word[128];
    uint16_t word_length;
    uint16_t words = split_command_tail(tail, length, word, sizeof word, word_length);
    if (words == 0) return 1;
    if (words > 1 || word_length > 3) return 0;
    for (uint16_t k = 0; k < word_length; ++k)
        if (word[k] >= 'A' && word[k] <= 'Z') word[k] = static_cast<char>(word[k] - 'A' + 'a');
    if (!contains(word, word_length, "/i") && !contains(word, word_length, "/b")) return 0;
    if (contains_letter(word, word_length, 'i')) invisible_mode = 1;
    // Must follow the test for i: "/ib" and "/bi" both end with only backjump_check set.
    if (contains_letter(word, word_length, 'b')) {
        invisible_mode = 0;  // b wins: a warning must be seen
        backjump_check = 1;
    }
    return 1;
}
