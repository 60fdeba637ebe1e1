// A text file written a line at a time while the run goes on. Every line
// goes out to the file as soon as it is complete, so a crash loses nothing
// that was written before it, and the file always ends on a whole line.
// Used within the session.
#pragma once

#include <string>
#include <string_view>

#include "system/output_file.h"

class LineFile {
public:
    explicit LineFile(OutputTarget target) : file_(std::move(target)) {}

    // Makes the file (see OutputFile), then gives it its name. False, and
    // reported on stderr, when it cannot.
    bool open();
    bool putInPlace();
    // Writes the line and its newline. The first failure is reported on
    // stderr; the lines after it are dropped.
    void writeLine(std::string_view line);
    // True when every line reached the file and it closed cleanly.
    bool close();
    bool failed() const { return !ok_; }
    const std::string& path() const { return file_.path(); }

private:
    bool check(bool done);

    OutputFile file_;
    bool ok_ = true;
    std::string line_;
};
