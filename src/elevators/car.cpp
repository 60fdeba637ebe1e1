#include "elevators/car.h"

#include "elevators/call_table.h"
#include "platform/graphics.h"
#include "scene/building.h"
#include "scene/figures.h"

namespace {

using i16 = int16_t;

constexpr i16 kTravelSteps = 50;   // one pixel a tick, one floor
constexpr i16 kLastHoldStep = 65;  // the doors start closing after this step
constexpr i16 kOpenWidth = 19;     // the gap is fully open at cx - 19 .. cx + 19

// A row across the shaft, from wall to wall.
void carLine(const CarSide& side, int y) {
    moveTo(side.wallLeft, static_cast<i16>(y));
    lineTo(side.wallRight, static_cast<i16>(y));
}

// The two wall pixels of a row.
void carWalls(const CarSide& side, int y) {
    plotPoint(side.wallLeft, static_cast<i16>(y));
    plotPoint(side.wallRight, static_cast<i16>(y));
}

// A door edge: one column of the landing doors' height.
void doorColumn(int x, int y0) {
    moveTo(static_cast<i16>(x), static_cast<i16>(y0 + 9));
    lineTo(static_cast<i16>(x), static_cast<i16>(y0 + 46));
}

// The end of a floor of travel: the car and whoever rides it are one floor on.
void arrive(const CarSide& side, Car& car, int16_t Car::*moving, int dir) {
    car.step = 1;
    car.*moving = 0;
    car.floor = static_cast<i16>(car.floor + dir);
    car.ready = 1;
    if (game.*side.playerRides == 1) {
        game.playerFloor = static_cast<i16>(game.playerFloor + dir);
        game.playerY = static_cast<i16>(game.playerY + 50 * dir);
    }
    if (game.*side.guardRides == 1) {
        game.guardFloor = static_cast<i16>(game.guardFloor + dir);
        game.guardY = static_cast<i16>(game.guardY + 50 * dir);
    }
}

}  // namespace

const CarSide kLeftCar{
    &GameState::leftCar,         &GameState::rightCar,      119, 161, 140, 166, leftCarRequest, drawLeftRequestLamp,
    &GameState::playerInLeftCar, &GameState::guardInLeftCar};
const CarSide kRightCar{
    &GameState::rightCar,         &GameState::leftCar,        479, 521, 500, 466, rightCarRequest, drawRightRequestLamp,
    &GameState::playerInRightCar, &GameState::guardInRightCar};

// Moving up, the old outline is wiped from the bottom while the new one is
// drawn above it; the floor lines at y0 - 1 and y0 + 49 are never touched.
void travelUpStep(const CarSide& side) {
    Car& car = game.*side.self;
    const int y0 = 50 * car.floor, s = car.step;

    setColor(0);
    if (s == 1)
        carLine(side, y0 + 48);
    else if (s <= 41)
        carWalls(side, y0 + 49 - s);
    else if (s <= 49)
        carLine(side, y0 + 49 - s);

    setColor(11);
    if (s <= 4)
        carLine(side, y0 + 4 - s);
    else if (s == 6)
        carLine(side, y0 - 2);
    else if (s >= 7 && s <= 46)
        carWalls(side, y0 + 4 - s);
    else if (s >= 47)
        carLine(side, y0 + 4 - s);

    car.step = static_cast<i16>(s + 1);
    if (car.step > kTravelSteps) arrive(side, car, &Car::movingUp, -1);
}

void travelDownStep(const CarSide& side) {
    Car& car = game.*side.self;
    const int y0 = 50 * car.floor, s = car.step;

    setColor(0);
    if (s <= 4)
        carLine(side, y0 + 3 + s);
    else if (s <= 44)
        carWalls(side, y0 + 3 + s);
    else if (s == 45)
        carLine(side, y0 + 48);
    else if (s >= 47)
        carLine(side, y0 + 3 + s);

    setColor(11);
    if (s >= 2 && s <= 9)
        carLine(side, y0 + 48 + s);
    else if (s >= 10 && s <= 49)
        carWalls(side, y0 + 48 + s);
    else if (s == 50)
        carLine(side, y0 + 98);

    car.step = static_cast<i16>(s + 1);
    if (car.step > kTravelSteps) arrive(side, car, &Car::movingDown, +1);
}

void doorsOpenStep(const CarSide& side) {
    Car& car = game.*side.self;
    const int y0 = 50 * car.floor, s = car.step;

    if (s > 4 && game.*side.playerRides == 1) drawPlayer(Pose::standing, game.playerColor);
    setColor(0);
    if (s < kOpenWidth) {
        doorColumn(side.doorCentre + s, y0);
        doorColumn(side.doorCentre - s, y0);
    } else if (s > kLastHoldStep) {
        car.step = kOpenWidth - 1;
        car.doorsOpen = 0;
        car.doorsClosing = 1;
        side.drawRequestLamp(8, car.floor);
    }
    ++car.step;
}

void doorsCloseStep(const CarSide& side) {
    Car& car = game.*side.self;
    const int y0 = 50 * car.floor, s = car.step;

    setColor(7);
    doorColumn(side.doorCentre + s, y0);
    doorColumn(side.doorCentre - s, y0);
    car.step = static_cast<i16>(s - 1);
    if (car.step >= 1) return;

    setColor(0);
    doorColumn(side.doorCentre, y0);
    car.step = 1;
    car.doorsClosing = 0;
    // The stop is over: the lantern lit for it and the hall call of the
    // heading go dark.
    if (car.headingUp == 1) {
        car.ready = 1;
        if (car.floor > kTopFloor) {
            drawUpLantern(side, 8);
            drawUpCallLamp(8, car.floor);
        }
    } else if (car.headingDown == 1) {
        car.ready = 1;
        if (car.floor < kBottomFloor) {
            drawDownLantern(side, 8);
            drawDownCallLamp(8, car.floor);
        }
    }
}

void drawUpLantern(const CarSide& side, int16_t colour) {
    setColor(colour);
    drawUpArrow(side.lanternLeft, static_cast<i16>(50 * (game.*side.self).floor));
}

void drawDownLantern(const CarSide& side, int16_t colour) {
    setColor(colour);
    drawDownArrow(side.lanternLeft, static_cast<i16>(50 * (game.*side.self).floor));
}

int16_t doorsWiderThan(const Car& car, int16_t n) {
    return ((car.doorsOpen == 1 && car.step > n) || (car.doorsClosing == 1 && car.step > n)) ? 1 : 0;
}
