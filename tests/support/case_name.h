// Names for parameterised cases taken from the sentence that describes them,
// so that CTest lists each case by what it shows.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

// "one UP call at floor index 3" -> "OneUPCallAtFloorIndex3": each word
// capitalised, everything but letters and digits dropped.
inline std::string nameFromSentence(std::string_view sentence) {
    std::string name;
    bool wordStart = true;
    for (const char c : sentence) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) == 0) {
            wordStart = c != '\'';  // "car's" stays one word
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(u)) : c;
        wordStart = false;
    }
    return name;
}
