// What the game asks of the player now, as the game says it (the screens,
// the game loop). The hosts whose controls are not a keyboard's (a gamepad,
// the page's touch buttons, a libretro core) read it to know what a button
// means at this moment. It changes nothing in the game, and nothing of it
// is recorded: the controls still only put keystrokes into the buffer.
// Called by the rest of the services, the game loop, the screens, the hosts'
// shared parts, the page's host, the libretro core and the tests.
#pragma once

#include <cstdint>

enum class Asked : uint8_t {
    anyKey,  // a screen that waits for a key: the title, the instructions, the farewell
    play,    // the player walks the hallways
    riding,  // the player stands in a car
    answer,  // the end of a game asks "y", "n" (or "!")
};

// The screen that shows, for a host that says it in words (the page's
// words for a screen reader).
enum class Screen : uint8_t { none, title, instructions, building, won, lost, farewell };

struct ControlsContext {
    Asked asked = Asked::anyKey;
    int8_t carFloor = 0;  // riding: the floor number (1 bottom .. 7 top) the car is at
    Screen screen = Screen::none;
};

void tellControls(ControlsContext context);
ControlsContext controlsContext();
