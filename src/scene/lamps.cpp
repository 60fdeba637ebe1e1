/*
 * Draws lamps and arrows at a floor's top row plus fixed offsets, taking the x positions that
 * differ between the shafts from the shaft's table. No lit state is kept here: the caller passes
 * the colour, and each call leaves it set as the drawing colour.
 */
#include "scene/lamps.h"

#include "scene/shaft.h"
#include "services/graphics.h"

namespace {

constexpr Lamp kUpCallLamp{317, 323, 12, 18};
constexpr Lamp kDownCallLamp{317, 323, 20, 26};

// For floor 2 the band starts at row 100, so the up lamp fills rows 112 to 118 and the down lamp
// rows 120 to 126.
void drawLamp(const Lamp& lamp, int16_t colour, int16_t floor) {
    const int16_t y0 = floorY(floor);
    setColour(colour);
    fillRect(lamp.xmin, lamp.xmax, static_cast<int16_t>(y0 + lamp.top), static_cast<int16_t>(y0 + lamp.bottom));
}

// A lantern arrow: four lines narrowing toward the apex, then the apex point.
// `dir` is -1 for an arrow pointing up, +1 for one pointing down.
void drawArrow(const Shaft& shaft, int16_t colour, int16_t baseY, int dir) {
    const int16_t a = shaft.car.lanternLeft;
    setColour(colour);
    // Each line loses one pixel at either end, from a .. a + 8 to a + 3 .. a + 5, which leaves a +
    // 4 for the apex.
    for (int i = 0; i < 4; ++i)
        drawLine(static_cast<int16_t>(a + i), static_cast<int16_t>(baseY + dir * i), static_cast<int16_t>(a + 8 - i),
                 static_cast<int16_t>(baseY + dir * i));
    plotPoint(static_cast<int16_t>(a + 4), static_cast<int16_t>(baseY + dir * 4));
}

}  // namespace

void drawUpCallLamp(int16_t colour, int16_t floor) { drawLamp(kUpCallLamp, colour, floor); }
void drawDownCallLamp(int16_t colour, int16_t floor) { drawLamp(kDownCallLamp, colour, floor); }
void drawRequestLamp(const Shaft& shaft, int16_t colour, int16_t floor) {
    drawLamp(shaft.car.requestLamp, colour, floor);
}

void drawUpLantern(const Shaft& shaft, int16_t colour, int16_t floor) {
    drawArrow(shaft, colour, static_cast<int16_t>(floorY(floor) + 14), -1);
}
void drawDownLantern(const Shaft& shaft, int16_t colour, int16_t floor) {
    drawArrow(shaft, colour, static_cast<int16_t>(floorY(floor) + 16), +1);
}
