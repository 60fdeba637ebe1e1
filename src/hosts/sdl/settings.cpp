/*
 * Reads the window's settings into the options at the start and writes changed ones back. Both
 * ways depend on path_, set once by the constructor: while it is empty, reading returns the
 * options as given and saving does nothing. Saving checks folder, link, old text and permission in
 * turn before it writes, and the first check that fails goes to refuse, whose refused_ makes later
 * calls return at once.
 */
#include "hosts/sdl/settings.h"

#include <cstdio>
#include <optional>

#include "hosts/common/settings_file.h"
#include "system/start_file.h"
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
    // The + 1 keeps the slash: /home/a/.config/kelvora/kelvora.conf and "pads" give
    // /home/a/.config/kelvora/pads.
    return path_.empty() ? "" : path_.substr(0, path_.rfind('/') + 1) + name;
}

WindowOptions SettingsFile::applyTo(WindowOptions options) const {
    if (path_.empty()) return options;
    std::string why;
    // A link that cannot be followed only skips the clearing here; why is not printed.
    if (const std::optional<std::string> file = fileNamedBy(path_, why)) removeLeftovers(*file);
    const StartFile file = readStartFile(path_, kLargestFile);
    if (!file.problem.empty()) {
        std::fprintf(stderr, "kelvora: %s: %s; the window's settings are left out\n", path_.c_str(),
                     file.problem.c_str());
        return options;
    }
    // Neither a problem nor a text: there is no file to read, which is no fault.
    if (!file.text) return options;
    if (!readsAsSettings(*file.text)) {
        std::fprintf(stderr, "kelvora: %s: no line of it is a setting: not a settings file, left out and left alone\n",
                     path_.c_str());
        return options;
    }
    const SettingsRead read = readSettings(*file.text);
    // Bad lines are only reported; the settings that were read still apply.
    for (const SettingsProblem& p : read.problems)
        std::fprintf(stderr, "kelvora: %s:%d: %s\n", path_.c_str(), p.line, p.what.c_str());
    applySettings(read.settings, options);
    return options;
}

bool SettingsFile::refuse(const std::string& why) {
    std::fprintf(stderr, "kelvora: %s: %s; the window's settings are not saved\n", path_.c_str(), why.c_str());
    refused_ = true;
    return false;
}

void SettingsFile::remember(const std::vector<std::pair<std::string, std::string>>& values) {
    if (path_.empty() || refused_) return;
    const std::string folder = path_.substr(0, path_.rfind('/'));
    // For /home/a/.config/kelvora/kelvora.conf, folder is /home/a/.config/kelvora and parent
    // /home/a/.config; parent is made first because folder lies in it.
    const std::string parent = folder.substr(0, folder.rfind('/'));
    // The user's folder of settings itself as the system's rules make it (the
    // XDG rules: ~/.config for its user only), then ours.
    for (const auto& [made, usersOnly] : {std::pair{parent, true}, std::pair{folder, false}})
        if (const std::string why = makeFolder(made, usersOnly); !why.empty()) {
            refuse("cannot make the folder " + made + ": " + why);
            return;
        }
    std::string why;
    const std::optional<std::string> file = fileNamedBy(path_, why);
    if (!file) {
        refuse("cannot follow it: " + why);
        return;
    }
    const std::string where = *file == path_ ? "" : " (the link's file " + *file + ")";
    const StartFile old = readStartFile(*file, kLargestFile);
    if (!old.problem.empty()) {
        refuse(old.problem + where);
        return;
    }
    if (old.text && !readsAsSettings(*old.text)) {
        refuse("no line of it is a setting: not a settings file, left as it is" + where);
        return;
    }
    // Filled in by mayReplace and handed to writeWhole for the new file.
    unsigned mode = 0;
    if (const std::string why = mayReplace(*file, old.text.has_value(), mode); !why.empty()) {
        refuse("cannot write it: " + why + where);
        return;
    }
    removeLeftovers(*file);
    const std::string error = writeWhole(*file, rewriteSettings(old.text.value_or(""), values), mode);
    // Unlike the checks above, a failed write leaves refused_ unset, so the next change tries
    // again.
    if (!error.empty())
        std::fprintf(stderr, "kelvora: %s: cannot save the window's settings%s: %s\n", path_.c_str(), where.c_str(),
                     error.c_str());
}
