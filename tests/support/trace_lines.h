// Reading the trace: one JSON object a line, numbers read by field name.
#pragma once

#include <string>

// A number at the top of a trace line ("game", "tick", "read", or a field
// whose name is met nowhere earlier in the line); -999999 when it is absent.
inline long traceNumber(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const size_t at = line.find(key);
    if (at == std::string::npos) return -999999;
    return std::stol(line.substr(at + key.size()));
}
