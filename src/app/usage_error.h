// A run refused before anything ran: a bad command line, a bad input script,
// a file that cannot be read or made. main warns with the message and exits
// with status 2.
#pragma once

#include <stdexcept>
#include <string>

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "FILE: what is wrong" and "FILE:LINE: what is wrong".
inline UsageError fileError(const std::string& path, const std::string& what) { return UsageError(path + ": " + what); }
inline UsageError lineError(const std::string& path, int line, const std::string& what) {
    return UsageError(path + ":" + std::to_string(line) + ": " + what);
}
