// A fresh folder for each test's files, removed afterwards, and reading
// files back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// A new folder of a name no other test has, made (mkdtemp) in $TMPDIR when
// it is set, else where GoogleTest keeps temporary files; empty when it
// cannot be made.
inline std::string makeTempDir() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string base = tmpdir && *tmpdir ? std::string(tmpdir) + "/" : ::testing::TempDir();
#if defined(_WIN32)
    // No mkdtemp: a folder made under a name drawn at random is as much its own.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string dir = base + "kelvora-test-" + std::to_string(random());
        std::error_code error;
        if (!std::filesystem::create_directory(dir, error)) continue;
        // The game's messages show a backslash as "\\": the names the tests
        // expect are written with '/', which Windows takes as well.
        for (char& c : dir)
            if (c == '\\') c = '/';
        return dir;
    }
    return "";
#else
    std::string pattern = base + "kelvora-test-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
#endif
}

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        ASSERT_NE(dir, "") << "cannot make a temporary folder";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    std::string dir;
};

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<std::string> fileLines(const std::string& path) { return textLines(fileText(path)); }
