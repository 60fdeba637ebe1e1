// The user's own folders and the small files the window keeps in them: the
// settings, the gamepads' mappings, the screenshots of the picture key.
// Called by the window's settings, gamepads and screenshot key. Paths are
// UTF-8 with '/' between folders on every system.
#pragma once

#include <optional>
#include <string>

// The game's folder of settings: $XDG_CONFIG_HOME/kelvora (~/.config/kelvora)
// on Linux, %APPDATA%/KELVORA on Windows; empty when the user has none.
std::string configFolder();
// Makes the settings folder, and the user's folder of settings above it as
// the system's rules make that one, where they are not there yet.
void makeConfigFolder(const std::string& folder);

// The user's pictures folder (XDG_PICTURES_DIR, ~/Pictures; the Pictures
// known folder); empty when there is none.
std::string picturesFolder();
// Makes the folder and every folder above it; false with errno.
bool makeFolders(const std::string& path);

// Whether a file is there to be read.
bool fileExists(const std::string& path);

// A small regular file's text, empty when there is none; nothing, with the
// fault reported on standard error, when it cannot be read as one or is
// larger than `largest` bytes.
std::optional<std::string> readSmallFile(const std::string& path, size_t largest);

// Whole or not at all: the new text goes into a file beside the old one,
// which it then replaces; a link keeps pointing at the file it names. False
// with errno.
bool replaceWhole(const std::string& path, const std::string& text);

// Makes a file that was not there, never through a link, and writes all of
// `bytes` into it, or removes it again. 0, or the error: EEXIST when a file
// (or a link) has the name.
int writeNewFile(const std::string& path, const std::string& bytes);

// Local time as 20261231-235959, for a file's name.
std::string localTimeStamp();
