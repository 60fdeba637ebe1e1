#include "scene/lamps.h"

#include "platform/graphics.h"
#include "scene/shaft.h"

namespace {

using i16 = int16_t;

constexpr Lamp kUpCallLamp{317, 323, 12, 18};
constexpr Lamp kDownCallLamp{317, 323, 20, 26};

void drawLamp(const Lamp& lamp, i16 colour, i16 floor) {
    const i16 y0 = floorY(floor);
    setColor(colour);
    fillRect(lamp.xmin, lamp.xmax, static_cast<i16>(y0 + lamp.top), static_cast<i16>(y0 + lamp.bottom));
}

// A lantern arrow: four lines narrowing toward the apex, then the apex point.
// `dir` is -1 for an arrow pointing up, +1 for one pointing down.
void drawArrow(const Shaft& shaft, i16 colour, i16 baseY, int dir) {
    const i16 a = shaft.car.lanternLeft;
    setColor(colour);
    for (int i = 0; i < 4; ++i)
        drawLine(static_cast<i16>(a + i), static_cast<i16>(baseY + dir * i), static_cast<i16>(a + 8 - i),
                 static_cast<i16>(baseY + dir * i));
    plotPoint(static_cast<i16>(a + 4), static_cast<i16>(baseY + dir * 4));
}

}  // namespace

void drawUpCallLamp(i16 colour, i16 floor) { drawLamp(kUpCallLamp, colour, floor); }
void drawDownCallLamp(i16 colour, i16 floor) { drawLamp(kDownCallLamp, colour, floor); }
void drawRequestLamp(const Shaft& shaft, i16 colour, i16 floor) { drawLamp(shaft.car.requestLamp, colour, floor); }

void drawUpLantern(const Shaft& shaft, i16 colour, i16 floor) {
    drawArrow(shaft, colour, static_cast<i16>(floorY(floor) + 14), -1);
}
void drawDownLantern(const Shaft& shaft, i16 colour, i16 floor) {
    drawArrow(shaft, colour, static_cast<i16>(floorY(floor) + 16), +1);
}
