// How the program speaks to the person at the terminal: every message on
// stderr starts with the program's name, and words of the user's input are
// quoted the same way everywhere.
#pragma once

#include <string>
#include <string_view>

// "kelvora: WHAT" on stderr; each line of a message of several lines starts so.
void warn(std::string_view what);
// "kelvora: PATH: WHAT" on stderr, for what went wrong with a file.
void warn(std::string_view path, std::string_view what);

// A word of the command line or of a script as messages show it: 'word'.
std::string quoted(std::string_view word);
