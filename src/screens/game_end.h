// The end of a game: the win walk-out and cheer, the lose prompt, the
// credits panel and the farewell screen.
#pragma once

#include <cstdint>

#include "state/game_end_offer.h"

void creditsPanel(int16_t baseRow);
[[noreturn]] void farewellScreen();
