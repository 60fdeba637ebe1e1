// Screenshots: the software screen as a 640 x 350 PNG, one pixel per screen
// pixel, with the 16 EGA colours as its palette.
// Called by the rest of the session and the desktop program.
#pragma once

#include <string>

#include "services/screen.h"

// The PNG file's bytes in `png`. False, with the reason in `error`, when
// it could not be made.
bool encodeScreenPng(const SoftwareScreen& screen, std::string& png, std::string& error);
