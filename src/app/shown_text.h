// Text from outside the program (a script's words, file names, arguments)
// as a message on a terminal shows it: never a control byte that the
// terminal would act on, never a NUL that cuts the message short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A word is cut after this many characters of the message, with "...".
constexpr size_t kShownWordLength = 40;

// Printable ASCII as it stands, a backslash doubled and every other byte as
// \xHH; cut after `limit` characters when it is longer.
std::string shownText(std::string_view text, size_t limit = std::string_view::npos);

// 'word', cut after kShownWordLength characters.
std::string quotedWord(std::string_view word);
