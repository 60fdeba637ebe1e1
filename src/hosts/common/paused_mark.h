// The mark a host shows over the picture while the game stands paused:
// drawn into a copy of the screen that only the display gets, never into the
// game's own screen, its screenshots or its check lines. Called by the
// window host as it pauses.
#pragma once

#include "services/screen.h"

// Where the mark goes: a small box at the middle of the screen.
struct MarkBox {
    int left, top, width, height;
};
extern const MarkBox kPausedMarkBox;

// `shown` becomes `screen` with the mark drawn over it.
void drawPausedMark(const SoftwareScreen& screen, SoftwareScreen& shown);
