/*
 * Turns code page 437 bytes into text a terminal can show. The table holds each byte's UTF-8 form,
 * glyph picks from it or falls back to a question mark, and append_for_terminal sends through
 * glyph whatever it does not pass on unchanged. The locale is looked up at the first glyph and
 * that answer is kept for the run.
 */
#include "glyphs.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

// Code page 437 as UTF-8, the way a DOS text screen shows each byte; 00h and
// FFh are blank cells there.
const char* const cp437_utf8[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};

bool locale_is_utf8() {
    // A process starts in the C locale, so the environment's must be set before nl_langinfo can
    // report its character set.
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

const char* glyph(uint8_t byte) {
    static const bool utf8 = locale_is_utf8();  // asked once: a glyph is drawn per byte
    const char* g = cp437_utf8[byte];
    // A first byte below 80h means a plain ASCII entry, kept in either case: without UTF-8, 41h
    // still gives A, while 82h (é) gives a question mark.
    return utf8 || static_cast<uint8_t>(g[0]) < 0x80 ? g : "?";
}

void append_for_terminal(std::string& out, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        bool acts = b == 0x07 || b == 0x09 || b == 0x0A || b == 0x0D;
        // 7Fh is a control too, so it is left to its glyph, as 1Bh becomes a left arrow.
        if (acts || (b >= 0x20 && b < 0x7F)) out += static_cast<char>(b);
        else out += glyph(b);
    }
}
