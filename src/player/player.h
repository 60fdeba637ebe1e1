// The player's place at the start of a game and the keyboard commands of
// play; the shell calls them.
#pragma once

#include <cstdint>

void placePlayer();
void playerTick();
