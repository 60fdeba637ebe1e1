#include "elevators/car.h"

#include "scene/figures.h"
#include "scene/geometry.h"
#include "scene/lamps.h"
#include "services/graphics.h"

namespace {

constexpr int16_t kTravelSteps = 50;   // one pixel a tick, one floor
constexpr int16_t kLastHoldStep = 65;  // the doors start closing after this step
// The doors open a column a side a step until only their outer edges stand.
constexpr int16_t kOpenWidth = kDoorHalfWidth;

// The two wall pixels of a row.
void carWalls(const Shaft& shaft, int y) {
    plotPoint(wallLeft(shaft), static_cast<int16_t>(y));
    plotPoint(wallRight(shaft), static_cast<int16_t>(y));
}

// A door edge: one column of the landing doors' height.
void doorColumn(int x, int y0) {
    drawLine(static_cast<int16_t>(x), static_cast<int16_t>(y0 + 9), static_cast<int16_t>(x),
             static_cast<int16_t>(y0 + 46));
}

// The end of a floor of travel: the car and whoever rides it are one floor on.
void arrive(const Shaft& shaft, Car& car, int16_t Car::*moving, int dir) {
    car.step = 1;
    car.*moving = 0;
    car.floor = static_cast<int16_t>(car.floor + dir);
    car.ready = 1;
    if (game.*shaft.car.playerRides == 1) {
        game.playerFloor = static_cast<int16_t>(game.playerFloor + dir);
        game.playerY = static_cast<int16_t>(game.playerY + kStoreyHeight * dir);
    }
    if (game.*shaft.car.guardRides == 1) {
        game.guardFloor = static_cast<int16_t>(game.guardFloor + dir);
        game.guardY = static_cast<int16_t>(game.guardY + kStoreyHeight * dir);
    }
}

}  // namespace

// Moving up, the old outline is wiped from the bottom while the new one is
// drawn above it; the floor lines at y0 - 1 and y0 + 49 are never touched.
void travelUpStep(const Shaft& shaft) {
    Car& car = carOf(shaft);
    const int y0 = floorY(car.floor), s = car.step;

    setColour(Colour::black);
    if (s == 1)
        drawCarRow(shaft, y0 + 48);
    else if (s <= 41)
        carWalls(shaft, y0 + 49 - s);
    else if (s <= 49)
        drawCarRow(shaft, y0 + 49 - s);

    setColour(Colour::lightCyan);
    if (s <= 4)
        drawCarRow(shaft, y0 + 4 - s);
    else if (s == 6)
        drawCarRow(shaft, y0 - 2);
    else if (s >= 7 && s <= 46)
        carWalls(shaft, y0 + 4 - s);
    else if (s >= 47)
        drawCarRow(shaft, y0 + 4 - s);

    car.step = static_cast<int16_t>(s + 1);
    if (car.step > kTravelSteps) arrive(shaft, car, &Car::movingUp, -1);
}

void travelDownStep(const Shaft& shaft) {
    Car& car = carOf(shaft);
    const int y0 = floorY(car.floor), s = car.step;

    setColour(Colour::black);
    if (s <= 4)
        drawCarRow(shaft, y0 + 3 + s);
    else if (s <= 44)
        carWalls(shaft, y0 + 3 + s);
    else if (s == 45)
        drawCarRow(shaft, y0 + 48);
    else if (s >= 47)
        drawCarRow(shaft, y0 + 3 + s);

    setColour(Colour::lightCyan);
    if (s >= 2 && s <= 9)
        drawCarRow(shaft, y0 + 48 + s);
    else if (s >= 10 && s <= 49)
        carWalls(shaft, y0 + 48 + s);
    else if (s == 50)
        drawCarRow(shaft, y0 + 98);

    car.step = static_cast<int16_t>(s + 1);
    if (car.step > kTravelSteps) arrive(shaft, car, &Car::movingDown, +1);
}

void doorsOpenStep(const Shaft& shaft) {
    Car& car = carOf(shaft);
    const int y0 = floorY(car.floor), s = car.step;

    if (s > 4 && game.*shaft.car.playerRides == 1) drawPlayer(Pose::standing, game.playerColor);
    setColour(Colour::black);
    if (s < kOpenWidth) {
        doorColumn(shaft.doorX + s, y0);
        doorColumn(shaft.doorX - s, y0);
    } else if (s > kLastHoldStep) {
        car.step = kOpenWidth - 1;
        car.doorsOpen = 0;
        car.doorsClosing = 1;
        drawRequestLamp(shaft, Colour::darkGrey, car.floor);
    }
    ++car.step;
}

void doorsCloseStep(const Shaft& shaft) {
    Car& car = carOf(shaft);
    const int y0 = floorY(car.floor), s = car.step;

    setColour(Colour::lightGrey);
    doorColumn(shaft.doorX + s, y0);
    doorColumn(shaft.doorX - s, y0);
    car.step = static_cast<int16_t>(s - 1);
    if (car.step >= 1) return;

    setColour(Colour::black);
    doorColumn(shaft.doorX, y0);
    car.step = 1;
    car.doorsClosing = 0;
    // The stop is over: the lantern lit for it and the hall call of the
    // heading go dark.
    if (car.headingUp == 1) {
        car.ready = 1;
        if (car.floor > kTopFloor) {
            drawUpLantern(shaft, Colour::darkGrey, car.floor);
            drawUpCallLamp(Colour::darkGrey, car.floor);
        }
    } else if (car.headingDown == 1) {
        car.ready = 1;
        if (car.floor < kBottomFloor) {
            drawDownLantern(shaft, Colour::darkGrey, car.floor);
            drawDownCallLamp(Colour::darkGrey, car.floor);
        }
    }
}

bool doorsWiderThan(const Car& car, int16_t n) {
    return (car.doorsOpen == 1 && car.step > n) || (car.doorsClosing == 1 && car.step > n);
}
