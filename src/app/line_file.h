// A text file written a line at a time while the run goes on. Every line
// goes out to the file as soon as it is complete, so a crash loses nothing
// that was written before it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class LineFile {
public:
    // Creates the file or empties it; throws UsageError when it cannot be made.
    explicit LineFile(std::string path);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Writes the line and its newline. The first failure is reported on
    // stderr; the lines after it are dropped.
    void writeLine(std::string_view line);
    // True when every line reached the file and it closed cleanly.
    bool close();
    const std::string& path() const { return path_; }

private:
    void failed(int error);

    std::string path_;
    std::FILE* file_ = nullptr;
    bool ok_ = true;
};
