// X errors that must not end the game.
// Used within the window host.
#pragma once

// X reports errors late, about requests long made. SDL sends itself wake-up
// messages on a second connection, and one can name a window that was
// destroyed a moment before, when a signal or the close button ends the run
// while SDL waits; Xlib's own handler would then end the process with status
// 1 instead of the run's. From here on an error about a window that is gone
// is let pass; any other goes to the handler there was. Set before SDL
// opens X, so that the handler SDL puts back when it closes is this one.
void letGoneWindowsPass();
