// The small files the window reads as it starts or at a key (its settings,
// the gamepads' mappings, the desktop's folder names). Such a file is
// never waited on and never read past its bound: a FIFO, a device, a
// folder, a file that cannot be read or one too large to be what it should
// be is no file to read, and the game goes on without it. Called by the
// window's settings, gamepads and screenshot key, and the tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct StartFile {
    std::optional<std::string> text;  // none: nothing to read there
    // Why nothing, in words ("a FIFO, not a file"); empty when there is
    // simply no file of that name.
    std::string problem;
};

// At most `largest` bytes; a file longer than that is refused, not cut.
StartFile readStartFile(const std::string& path, size_t largest);
