// The playfield: the building, the cars at their start floors and the gems.
// Called by the game loop, the player, the screens, the build's tools, the
// benchmarks and the tests.
#pragma once

#include <cstdint>

#include "services/screen.h"

void clearScreen();  // every pixel black, and black the colour
void drawBuilding();
void drawCarsAtStart();
void layGems();
void eraseGem();

// The world the stroke text is placed in: the whole screen, 6.39 x 3.49
// units of 100 pixels; and that world with the small upright letters of the
// floor numbers and the EXIT, which the instructions show again.
void setScreenWorld();
void setLabelWorld();

// A shape that other screens draw again.
// Each floor's gem has its own colour, light blue on the top floor through
// to white on the bottom one.
constexpr int16_t gemColour(int f) { return static_cast<int16_t>(Colour::lightBlue + f); }
void drawGemAt(int16_t cx, int16_t cy);  // 7 x 7 diamond in the current colour
