// A run refused before anything ran: a bad command line or input script
// (status 2), or an output that cannot be written (status 1). main warns
// with the message and exits with the status.
// Called by the rest of the session, the desktop program, the page's program,
// the libretro core and the tests.
#pragma once

#include <stdexcept>
#include <string>

#include "programs/session/messages.h"
#include "system/output_file.h"

class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& what, int status = 2) : std::runtime_error(what), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// "FILE: what is wrong" and "FILE:LINE: what is wrong".
inline UsageError fileError(const std::string& path, const std::string& what) {
    return UsageError(shownName(path) + ": " + what);
}
inline UsageError lineError(const std::string& path, int line, const std::string& what) {
    return UsageError(shownName(path) + ":" + std::to_string(line) + ": " + what);
}
// An output that cannot be written: status 1, as the display refused.
inline UsageError outputError(const std::string& path, const std::string& what) {
    return UsageError(shownName(path) + ": " + what, 1);
}

// The output's checks before the run, a refusal as the run's (status 1).
inline OutputTarget checkedOutput(const std::string& path) {
    try {
        return checkOutput(path);
    } catch (const OutputRefused& e) {
        throw outputError(path, e.what());
    }
}
