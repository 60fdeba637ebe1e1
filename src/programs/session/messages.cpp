/*
 * Formats messages for stderr: paths and quoted words go through shownText(), while warn() prints
 * the message body as given, split at its newlines.
 */
#include "programs/session/messages.h"

#include <cstdio>

void warn(std::string_view what) {
    for (;;) {
        const size_t end = what.find('\n');
        const std::string_view line = what.substr(0, end);
        // A view need not end in a NUL, so the precision bounds what is printed.
        std::fprintf(stderr, "kelvora: %.*s\n", static_cast<int>(line.size()), line.data());
        if (end == std::string_view::npos) return;
        what.remove_prefix(end + 1);
    }
}

void warn(std::string_view path, std::string_view what) {
    std::string message = shownName(path);
    message += ": ";
    message += what;
    warn(message);
}

std::string shownText(std::string_view text, size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Tested before each character, so an escape is never cut in half; the text may pass the
        // limit by up to three characters before the dots.
        if (out.size() >= limit) return out + "...";
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= ' ' && byte <= '~') {
            out += c;
        } else {
            out += "\\x";
            // High half first: byte 27 becomes \x1b.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string shownName(std::string_view path) { return shownText(path, kShownNameLength); }

// Built by appending: GCC 12 at -O3 sees a false overlap in "'" + string.
std::string quoted(std::string_view word) {
    std::string q = "'";
    q += shownText(word, kShownWordLength);
    q += '\'';
    return q;
}
