/*
 * Reads the window's settings from kelvora.conf into a copy of the options, and writes changed
 * values back into that file. An empty path_ means there is no configuration folder: options then
 * pass through unchanged and nothing is saved.
 */
#include "platform/host/sdl/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/host/settings_file.h"
#include "system/user_files.h"

namespace {

// Larger than this is no settings file: read no further.
constexpr size_t kLargestFile = 64 * 1024;

}  // namespace

SettingsFile::SettingsFile() {
    const std::string folder = configFolder();
    if (!folder.empty()) path_ = folder + "/kelvora.conf";
}

std::string SettingsFile::beside(const std::string& name) const {
    // The + 1 keeps the slash: beside "/a/kelvora.conf", the name "b" gives "/a/b".
    return path_.empty() ? "" : path_.substr(0, path_.rfind('/') + 1) + name;
}

WindowOptions SettingsFile::applyTo(WindowOptions options) const {
    if (path_.empty()) return options;
    // A file that yields no text counts as empty here, whereas remember() gives up on it.
    const SettingsRead read = readSettings(readSmallFile(path_, kLargestFile).value_or(""));
    for (const SettingsProblem& p : read.problems)
        std::fprintf(stderr, "kelvora: %s:%d: %s\n", path_.c_str(), p.line, p.what.c_str());
    applySettings(read.settings, options);
    return options;
}

void SettingsFile::remember(const std::vector<std::pair<std::string, std::string>>& values) {
    if (path_.empty()) return;
    makeConfigFolder(path_.substr(0, path_.rfind('/')));
    // A file that could not be read is left as it is.
    const std::optional<std::string> old = readSmallFile(path_, kLargestFile);
    // Rewriting from nothing would lose the contents that could not be read.
    if (!old) return;
    if (!replaceWhole(path_, rewriteSettings(*old, values)))
        std::fprintf(stderr, "kelvora: %s: cannot save the window's settings: %s\n", path_.c_str(),
                     std::strerror(errno));
}
