/*
 * Prints a message to stderr piece by piece, split at its newlines; the form with a path joins
 * both parts first and takes the same route.
 */
#include "app/messages.h"

#include <cstdio>

void warn(std::string_view what) {
    for (;;) {
        const size_t end = what.find('\n');
        const std::string_view line = what.substr(0, end);
        std::fprintf(stderr, "kelvora: %.*s\n", static_cast<int>(line.size()), line.data());
        // A text that is empty or ends in a newline still prints a last line holding only the
        // prefix.
        if (end == std::string_view::npos) return;
        what.remove_prefix(end + 1);
    }
}

void warn(std::string_view path, std::string_view what) {
    std::string message(path);
    message += ": ";
    message += what;
    warn(message);
}

// Built by appending: GCC 12 at -O3 sees a false overlap in "'" + string.
std::string quoted(std::string_view word) {
    std::string q;
    q.reserve(word.size() + 2);
    q += '\'';
    q += word;
    q += '\'';
    return q;
}
