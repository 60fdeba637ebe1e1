// Opening a file the program reads whole (an input script), by its UTF-8
// name, as bytes. Called by the input scripts' loader.
#pragma once

#include <cstdio>
#include <string>

// Null, with errno, when it cannot: EISDIR for a folder on every system.
std::FILE* openInput(const std::string& path);
