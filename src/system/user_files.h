// The user's own folders and the files the window keeps in them: the
// settings (where they live, written whole beside themselves through any
// links), the screenshots of the picture key in the pictures folder.
// Called by the window's settings and screenshot key. Paths are UTF-8 with
// '/' between folders on every system.
#pragma once

#include <optional>
#include <string>

// The game's folder of settings: $XDG_CONFIG_HOME/kelvora (~/.config/kelvora)
// on Linux, %APPDATA%/KELVORA on Windows; empty when the user has none.
std::string configFolder();

// Makes a folder where there is none: one only its user may enter, as the
// user's own folder of settings is made, or an ordinary one. Empty, or why not.
std::string makeFolder(const std::string& path, bool usersOnly);

// The file the name stands for, its links followed, whether it is there or
// not (a link to nothing names the file it would make); nothing, with why,
// when that cannot be found.
std::optional<std::string> fileNamedBy(std::string path, std::string& why);

// The files that a save of `file` killed before its rename left beside it,
// removed unless a program still writes one.
void removeLeftovers(const std::string& file);

// Whether `file` may be replaced, and the mode its replacement keeps (its
// own where it is there, a new file's otherwise). Empty, or why not.
std::string mayReplace(const std::string& file, bool isThere, unsigned& mode);

// Whole or not at all: the new text goes into a file beside the old one,
// which it then replaces. Empty, or what went wrong.
std::string writeWhole(const std::string& path, const std::string& text, unsigned mode);

// The user's pictures folder (XDG_PICTURES_DIR, ~/Pictures; the Pictures
// known folder); empty when there is none.
std::string picturesFolder();
// Makes the folder and every folder above it; false with errno.
bool makeFolders(const std::string& path);

// Makes a file that was not there, never through a link, and writes all of
// `bytes` into it, or removes it again. 0, or the error: EEXIST when a file
// (or a link) has the name.
int writeNewFile(const std::string& path, const std::string& bytes);

// Local time as 20261231-235959, for a file's name.
std::string localTimeStamp();
