// The window's remembered choices on disk: $XDG_CONFIG_HOME/kelvora/kelvora.conf
// (~/.config without it). The window host reads it as it is made and
// rewrites it when F11 or a resize changes what it remembers. Nothing here
// ever stops the game from starting: a fault is reported on stderr and left.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hosts/common/window_options.h"

class SettingsFile {
public:
    SettingsFile();
    // The command line's options with the file's filling in what it left alone.
    WindowOptions applyTo(WindowOptions options) const;
    // Sets these keys in the file (made, with its folder, if there is none);
    // every other line stays as it was.
    void remember(const std::vector<std::pair<std::string, std::string>>& values);
    // The file of that name beside this one (the gamepads' mappings); empty
    // when no home can be found.
    std::string beside(const std::string& name) const;

private:
    std::string path_;  // empty when no home can be found
};
