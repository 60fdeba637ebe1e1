/*
 * Escapes a text byte by byte so that the result holds printable ASCII alone.
 */
#include "app/shown_text.h"

std::string shownText(std::string_view text, size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Tested before each byte, so an escape is never split: with limit 40, a \x0a begun at 39
        // makes 43 characters before the dots.
        if (out.size() >= limit) return out + "...";
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= ' ' && byte <= '~') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string quotedWord(std::string_view word) { return "'" + shownText(word, kShownWordLength) + "'"; }
