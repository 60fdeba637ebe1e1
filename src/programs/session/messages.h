// How the program speaks to the person at the terminal: every message on
// stderr starts with the program's name, and words of the user's input are
// quoted the same way everywhere.
// Called by the rest of the session and the desktop program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// "kelvora: WHAT" on stderr; each line of a message of several lines starts so.
void warn(std::string_view what);
// "kelvora: PATH: WHAT" on stderr, for what went wrong with a file (its
// name shown as shownName() shows it).
void warn(std::string_view path, std::string_view what);

// Text from outside the program (a script's words, file names, arguments)
// as a message shows it: never a control byte that the terminal would act
// on, never a NUL that cuts the message short. Printable ASCII as it stands,
// a backslash doubled and every other byte as \xHH; cut after `limit`
// characters with "..." when it is longer.
std::string shownText(std::string_view text, size_t limit = std::string_view::npos);

// A word is cut after this many characters of the message, with "...".
constexpr size_t kShownWordLength = 40;
// A file's name is cut after this many, so that a message stays a line.
constexpr size_t kShownNameLength = 160;

// A file's name as messages show it: shown as above and cut after
// kShownNameLength characters.
std::string shownName(std::string_view path);

// A word of the command line or of a script as messages show it: 'word',
// shown as above and cut after kShownWordLength characters.
std::string quoted(std::string_view word);
