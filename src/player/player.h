// The player's figure and the keyboard commands of play.
#pragma once

#include <cstdint>

void placePlayer();
void stepPlayerLeft();
void stepPlayerRight();
void erasePlayer(int16_t halfWidth);
void playerTick();
