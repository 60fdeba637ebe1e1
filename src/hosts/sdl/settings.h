// The window's remembered choices on disk: $XDG_CONFIG_HOME/kelvora/kelvora.conf
// (~/.config without it). The window host reads it as it is made and
// rewrites it when F11 or a resize changes what it remembers. Nothing here
// ever stops the game from starting: a fault is reported on stderr and left.
//
// Only a settings file is rewritten: a regular file, some line of which is
// a setting (or one of nothing but comments), that can be written. A link
// (a dotfiles folder, say) keeps pointing where it did: the file it names
// is replaced, keeping that file's mode, and a link to no file yet makes
// that file. The new text goes into a file beside the old, renamed over it
// once whole; one a killed program left is removed at the next start.
//
// Used within the window host.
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
    // Where it is; empty when no home can be found.
    const std::string& path() const { return path_; }

private:
    bool refuse(const std::string& why);

    std::string path_;
    bool refused_ = false;  // said once: nothing more is saved in this run
};
