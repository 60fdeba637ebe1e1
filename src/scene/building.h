// The playfield: the building, the cars at their start floors and the gems.
#pragma once

#include <cstdint>

void clearScreen();  // every pixel black, and black the colour
void drawBuilding();
void drawCarsAtStart();
void layGems();
void eraseGem();

// Shapes that other screens and the cars draw again.
void drawCarAtRest(int16_t xa, int16_t xb, int16_t floor);
void drawUpArrow(int16_t a, int16_t y0);    // hall lantern, apex at (a + 4, y0 + 10)
void drawDownArrow(int16_t a, int16_t y0);  // hall lantern, apex at (a + 4, y0 + 20)
void drawGemAt(int16_t cx, int16_t cy);     // 7 x 7 diamond in the current colour
