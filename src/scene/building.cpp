/*
 * Draws the still scene of the building and puts the cars and gems in their starting places,
 * setting the matching fields of the shared game state as it goes. Shapes are placed in pixels,
 * with rows counted downwards from each floor's top; the lettering uses world coordinates, which
 * grow upwards.
 */
#include "scene/building.h"

#include <initializer_list>

#include "scene/lamps.h"
#include "scene/shaft.h"
#include "services/graphics.h"
#include "state/game_state.h"

namespace {

// Floor labels: the floor number and the world y of its baseline. The top
// label sits one pixel lower in its floor than the others.
struct Label {
    const char* text;
    // A hundredth is one pixel: 3.34 to 2.85 is 49 rows, the other steps are 50.
    double worldY;
};
constexpr Label kFloorLabels[kFloors] = {
    {"7", 3.34}, {"6", 2.85}, {"5", 2.35}, {"4", 1.85}, {"3", 1.35}, {"2", 0.85}, {"1", 0.35},
};

void drawFloor(int16_t f) {
    const int16_t y0 = floorY(f);
    const auto at = [y0](int dy) { return static_cast<int16_t>(y0 + dy); };

    setColour(Colour::lightGrey);
    drawLine(40, at(49), 600, at(49));
    for (const Shaft* s : {&kLeftShaft, &kRightShaft}) fillLandingDoors(*s, f);
    for (const Shaft* s : {&kLeftShaft, &kRightShaft})  // the lanterns' housings
        fillRect(static_cast<int16_t>(s->car.lanternLeft - 1), static_cast<int16_t>(s->car.lanternLeft + 9), at(9),
                 at(21));
    fillRect(316, 324, at(11), at(27));

    for (const Shaft* s : {&kLeftShaft, &kRightShaft}) drawRequestLamp(*s, Colour::darkGrey, f);
    // The top floor gets no up lamp or lanterns and the bottom floor no down ones, as no car can
    // go further that way.
    if (f > kTopFloor) {
        drawUpCallLamp(Colour::darkGrey, f);
        for (const Shaft* s : {&kLeftShaft, &kRightShaft}) drawUpLantern(*s, Colour::darkGrey, f);
    }
    if (f < kBottomFloor) {
        drawDownCallLamp(Colour::darkGrey, f);
        for (const Shaft* s : {&kLeftShaft, &kRightShaft}) drawDownLantern(*s, Colour::darkGrey, f);
    }

    // Comes after the landing doors, so that their fill cannot cover the line.
    setColour(Colour::black);
    for (const Shaft* s : {&kLeftShaft, &kRightShaft}) drawLine(s->doorX, at(9), s->doorX, at(46));
}

}  // namespace

void clearScreen() {
    setColour(Colour::black);
    fillRect(0, 640, 0, 350);
}

// Draws in the current colour, so the caller sets it first. The columns are 3, 5, 7, 5 and 3
// pixels tall, and the horizontal line adds a pixel at each side: a diamond 7 by 7 around the
// centre.
void drawGemAt(int16_t cx, int16_t cy) {
    drawLine(static_cast<int16_t>(cx - 3), cy, static_cast<int16_t>(cx + 3), cy);
    constexpr int kHalfHeight[5] = {1, 2, 3, 2, 1};  // columns cx - 2 .. cx + 2
    for (int i = 0; i < 5; ++i) {
        const int16_t x = static_cast<int16_t>(cx - 2 + i);
        drawLine(x, static_cast<int16_t>(cy - kHalfHeight[i]), x, static_cast<int16_t>(cy + kHalfHeight[i]));
    }
}

void setScreenWorld() {
    initWorld();
    setWorldWindow(0.0, 6.39, 0.0, 3.49);
}

void setLabelWorld() {
    setScreenWorld();
    setCharHeight(0.1);
    setCharRatio(1.0);
}

void drawBuilding() {
    setColour(Colour::lightGrey);
    drawLine(40, 0, 600, 0);
    drawLine(600, 0, 600, 349);
    drawLine(40, 0, 40, 299);  // stops at the floor line of floor index 5: the exit gap below

    for (int16_t f = 0; f < kFloors; ++f) drawFloor(f);

    setLabelWorld();
    setColour(Colour::cyan);
    for (const Label& label : kFloorLabels) {
        worldMoveTo(3.0, label.worldY);
        drawStrokeText(label.text, 1, -1);
    }
    setColour(Colour::lightMagenta);
    worldMoveTo(0.45, 0.35);
    drawStrokeText("EXIT", 4, -1);
}

// Each car's floor is stored along with its drawing, so the state agrees with the screen.
void drawCarsAtStart() {
    drawCarAtRest(kLeftShaft, kTopFloor);
    game.leftCar.floor = kTopFloor;
    drawCarAtRest(kRightShaft, kBottomFloor);
    game.rightCar.floor = kBottomFloor;
}

void layGems() {
    for (int16_t f = 0; f < kFloors; ++f) {
        game.gemTaken[f] = 0;
        setColour(gemColour(f));
        drawGemAt(260, static_cast<int16_t>(floorY(f) + 24));
    }
}

// Goes by the player's present floor, so call it before that changes; gemTaken is left to the
// caller. The rows follow from layGems: a centre at 24 with 3 either way gives 21 to 27, so move
// both together.
void eraseGem() {
    const int16_t y0 = floorY(game.playerFloor);
    setColour(Colour::black);
    fillRect(257, 303, static_cast<int16_t>(y0 + 21), static_cast<int16_t>(y0 + 27));
}
