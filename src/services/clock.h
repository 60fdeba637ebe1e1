// The game's only sense of time: fixed pauses.
// Called by the game loop, the guard, the screens and the tests.
#pragma once

#include <cstdint>

void delayMs(int16_t ms);
