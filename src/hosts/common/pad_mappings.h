// A gamecontrollerdb.txt as the window reads it: one pad's mapping a line,
//   GUID,name,a:b0,b:b1,...,platform:Linux,
// a line that starts with `#` a comment. Read once, in time linear in the
// file's size, into a table by pad; the window hands SDL the line of each
// pad plugged in, and nothing else. Pure text in, table out. Called by the
// window's gamepads and the tests.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct PadMapping {
    std::string line;  // as SDL takes it
    int lineNumber;
};

struct PadMappingProblem {
    int line;
    std::string what;  // "'12ab' is not a pad's GUID (32 hexadecimal digits), ignored"
};

struct PadMappings {
    std::unordered_map<std::string, PadMapping> byPad;  // by padKey(); a later line for a pad wins
    std::vector<PadMappingProblem> problems;
};

// The lines for this platform (SDL's name of it: "Linux", "Windows"), and
// those that name none.
PadMappings readPadMappings(std::string_view text, std::string_view platform);

// A pad's GUID as the table knows it: in lower case, without the checksum of
// its name that newer SDLs put in its third and fourth bytes (a mapping
// file's GUIDs have none).
std::string padKey(std::string_view guid);
