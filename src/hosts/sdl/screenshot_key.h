// The window's screenshot key (F12, and PrintScreen where the desktop lets
// it through): the screen as it stands, in the EGA colours, as a PNG in the
// desktop's pictures folder. Called by the window host when the key goes down.
#pragma once

#include <string>

#include "hosts/common/window_options.h"
#include "services/screen.h"
#include "system/user_files.h"  // picturesFolder

struct Saved {
    bool ok;
    std::string text;  // the file written, or what went wrong
};

// Into <pictures>/KELVORA/kelvora-YYYYMMDD-HHMMSS.png, never over a file
// that is there: a second picture in the same second gets "-2", and so on.
Saved saveScreenshot(const SoftwareScreen& screen, const PngEncoder& encode);
