/*
 * Installs the host, then returns the graphics, screen, keyboard, controls, clock and random
 * numbers to their starting state.
 */
#include "platform/platform.h"

#include <cstring>

#include "platform/controls_context.h"
#include "platform/graphics_state.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/random_state.h"
#include "platform/screen.h"
#include "platform/virtual_clock.h"

void startPlatform(Host& h) {
    installHost(h);
    graphicsState() = GraphicsState{};
    graphicsState().mode = h.startMode();
    std::memset(softwareScreen().pixel, 0, sizeof softwareScreen().pixel);
    softwareScreen().changes = 0;
    // Marks every row as painted, so the window compares the whole blank screen with its picture.
    std::memset(softwareScreen().rowWritten, true, sizeof softwareScreen().rowWritten);
    resetKeyboard();
    tellControls({});
    resetClock();
    resetRandom();
}
