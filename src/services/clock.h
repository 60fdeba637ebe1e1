// The game's only sense of time: fixed pauses.
#pragma once

#include <cstdint>

void delayMs(int16_t ms);
