// The player's figure and the keyboard commands of play.
#pragma once

void placePlayer();
void playerTick();
