#include "system/input_file.h"

// A folder opens, and its first read fails with EISDIR.
std::FILE* openInput(const std::string& path) { return std::fopen(path.c_str(), "rb"); }
