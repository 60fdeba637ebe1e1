// The playfield: the building, the cars at their start floors and the gems.
#pragma once

#include <cstdint>

void clearScreen();  // every pixel black, and black the colour
void drawBuilding();
void drawCarsAtStart();
void layGems();
void eraseGem();

// A shape that other screens draw again.
void drawGemAt(int16_t cx, int16_t cy);  // 7 x 7 diamond in the current colour
