// Screenshots: the software screen as a 640 x 350 PNG, one pixel per screen
// pixel, with the 16 EGA colours as its palette.
#pragma once

#include <string>

#include "platform/screen.h"

// Writes PATH.tmp and renames it, so that PATH is never a half-written
// picture. False, with the reason in `error`, when it could not be written.
bool writeScreenPng(const std::string& path, const SoftwareScreen& screen, std::string& error);
