/*
 * Returns the services' global state to program start, so a process can begin another run; the
 * keystroke observer stays installed.
 */
#include "services/platform.h"

#include <cstring>

#include "services/clock_state.h"
#include "services/controls_state.h"
#include "services/graphics_state.h"
#include "services/host.h"
#include "services/keyboard_state.h"
#include "services/random_state.h"
#include "services/screen.h"

void startPlatform(Host& h) {
    installHost(h);
    graphicsState() = GraphicsState{};
    // Must follow the reset above, which sets mode to 0.
    graphicsState().mode = h.startMode();
    std::memset(softwareScreen().pixel, 0, sizeof softwareScreen().pixel);
    softwareScreen().changes = 0;
    // Marks all rows, so a window that compares only written rows notices the cleared picture.
    std::memset(softwareScreen().rowWritten, true, sizeof softwareScreen().rowWritten);
    resetKeyboard();
    tellControls({});
    resetClock();
    resetRandom();
}
