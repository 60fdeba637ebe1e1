// What the two font converters share: the error for a bad font, writing the
// generated table, and the frame of the program.
#pragma once

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

struct BadFont : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void writeAtomically(const std::string& path, const std::string& text) {
    // A half-written file would look up to date to the build; write aside and rename.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot rename " + temp + " to " + path);
    }
}

// Runs `convert(fontPath)` and writes what it returns to the output file:
// status 0, 1 for a bad font or a write error (with the file named), 2 for
// bad arguments.
template <class Convert>
int runConverter(const char* name, const char* fontKind, int argc, char** argv, Convert convert) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s %s OUT.cpp\n", argv[0], fontKind);
        return 2;
    }
    const std::string fontPath = argv[1];
    try {
        writeAtomically(argv[2], convert(fontPath));
    } catch (const BadFont& e) {
        std::fprintf(stderr, "%s: %s: %s\n", name, fontPath.c_str(), e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
    return 0;
}
