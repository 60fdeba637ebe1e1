/*
 * Draws the parts of a shaft from doorX and the floor's top row; the doors and the single row use
 * the colour set before the call, while the resting car sets light cyan itself.
 */
#include "scene/shaft.h"

#include "services/graphics.h"

// The left shaft's doors cover x 121 to 159, inside walls at 119 and 161, so filling them leaves
// the car's outline alone.
void fillLandingDoors(const Shaft& shaft, int16_t floor) {
    const int16_t y0 = floorY(floor);
    fillRect(static_cast<int16_t>(shaft.doorX - kDoorHalfWidth), static_cast<int16_t>(shaft.doorX + kDoorHalfWidth),
             static_cast<int16_t>(y0 + 9), static_cast<int16_t>(y0 + 46));
}

void drawCarAtRest(const Shaft& shaft, int16_t floor) {
    const int16_t y0 = floorY(floor), xa = wallLeft(shaft), xb = wallRight(shaft);
    setColour(Colour::lightCyan);
    moveTo(xa, static_cast<int16_t>(y0 + 48));
    lineTo(xa, static_cast<int16_t>(y0 + 4));
    lineTo(xb, static_cast<int16_t>(y0 + 4));
    lineTo(xb, static_cast<int16_t>(y0 + 48));
    lineTo(xa, static_cast<int16_t>(y0 + 48));
    for (int dy = 5; dy <= 7; ++dy) drawCarRow(shaft, y0 + dy);
}

void drawCarRow(const Shaft& shaft, int y) {
    drawLine(wallLeft(shaft), static_cast<int16_t>(y), wallRight(shaft), static_cast<int16_t>(y));
}
