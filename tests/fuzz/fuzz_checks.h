// What every refusal must look like, whatever it was given: one line of
// printable ASCII a terminal only prints, cut to a readable length.
#pragma once

#include <cstdlib>
#include <string_view>

// A path, a word or two quoted and cut, and the explanation.
constexpr size_t kLongestMessage = 400;

inline void checkMessage(std::string_view message) {
    if (message.empty() || message.size() > kLongestMessage) std::abort();
    for (const char c : message)
        if (c < 0x20 || c > 0x7e) std::abort();
}
