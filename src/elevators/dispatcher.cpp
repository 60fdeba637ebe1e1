#include "elevators/dispatcher.h"

#include <cstdlib>

#include "elevators/call_table.h"
#include "elevators/car.h"
#include "scene/lamps.h"
#include "state/game_state.h"

namespace {

// A direction of service and everything that turns with it. `towardTop` is
// +1 for up: floor numbers grow that way while floor indices shrink.
struct Heading {
    int towardTop;
    int16_t Car::*flag;
    int16_t Car::*moving;
    int hallCall;      // the hall call a car heading this way serves
    int16_t endFloor;  // the floor index where this heading must turn
    int16_t lanternColour;
    void (*drawLantern)(const Shaft&, int16_t colour, int16_t floor);
    int16_t GameState::*extremeCall;  // the farthest hall call of this heading: lowest UP, highest DOWN
};

constexpr Heading kUp{.towardTop = +1,
                      .flag = &Car::headingUp,
                      .moving = &Car::movingUp,
                      .hallCall = upCall,
                      .endFloor = kTopFloor,
                      .lanternColour = Colour::lightGreen,
                      .drawLantern = drawUpLantern,
                      .extremeCall = &GameState::lowestUpCall};
constexpr Heading kDown{.towardTop = -1,
                        .flag = &Car::headingDown,
                        .moving = &Car::movingDown,
                        .hallCall = downCall,
                        .endFloor = kBottomFloor,
                        .lanternColour = Colour::lightRed,
                        .drawLantern = drawDownLantern,
                        .extremeCall = &GameState::highestDownCall};

const Heading& opposite(const Heading& h) { return h.towardTop > 0 ? kDown : kUp; }

void setHeading(Car& car, const Heading& h) {
    car.*h.flag = 1;
    car.*opposite(h).flag = 0;
}

// Scans the floors beyond the car in the heading's direction, nearest first,
// through the shared scanFloor; true on the first flag set in the column.
bool scanToward(const Car& car, const Heading& h, int column) {
    const int step = -h.towardTop;  // floor indices run against floor numbers
    for (game.scanFloor = static_cast<int16_t>(car.floor + step); game.scanFloor > -1 && game.scanFloor < 7;
         game.scanFloor = static_cast<int16_t>(game.scanFloor + step))
        if (game.callTable[callRow(game.scanFloor)][column] == 1) return true;
    return false;
}

void go(Car& car, const Heading& h) {
    car.*h.moving = 1;
    car.ready = 0;
}

void goTurning(Car& car, const Heading& h) {
    go(car, h);
    setHeading(car, h);
}

void openHere(Car& car) {
    car.doorsOpen = 1;
    car.step = static_cast<int16_t>(car.step - 1);
}

// The lantern shows the heading the car leaves with: at the end of the shaft
// the heading turns.
void lightLanternFor(const Shaft& shaft, Car& car, const Heading& h) {
    if (car.floor != h.endFloor) {
        h.drawLantern(shaft, h.lanternColour, car.floor);
    } else {
        const Heading& back = opposite(h);
        back.drawLantern(shaft, back.lanternColour, car.floor);
        setHeading(car, back);
    }
}

// Is a call at floor number `call` ahead of floor number n for this heading?
bool ahead(const Heading& h, int n, int call) { return (call - n) * h.towardTop > 0; }

// One decision of a car at rest heading h; true when it opened or set off.
bool decide(const Shaft& shaft, Car& car, const Heading& h) {
    const Heading& back = opposite(h);
    const int n = callRow(car.floor), m = callRow(carOf(otherShaft(shaft)).floor);
    const int req = shaft.car.requestColumn;
    auto& row = game.callTable[n];

    // A request of its own, or a hall call of its heading, at this floor: open.
    if (row[req] == 1 || row[h.hallCall] == 1) {
        row[req] = 0;
        row[h.hallCall] = 0;
        openHere(car);
        lightLanternFor(shaft, car, h);
        return true;
    }
    // Its riders' requests come before any hall call: those ahead, then
    // those behind.
    if (scanToward(car, h, req)) return go(car, h), true;
    if (scanToward(car, back, req)) return goTurning(car, back), true;

    // The hall calls decide the rest, by the farthest of each direction.
    findLowestUpCall();
    findHighestDownCall();
    const int own = game.*h.extremeCall, other = game.*back.extremeCall;

    // The farthest call of the other direction is at this floor: turn and open.
    if (row[back.hallCall] == 1 && n == other) {
        row[back.hallCall] = 0;
        setHeading(car, back);
        openHere(car);
        lightLanternFor(shaft, car, back);
        return true;
    }
    // At least as near as the other car to the farthest call of its heading:
    // go for the calls of its heading ahead, or turn back toward that call.
    if (own > 0 && std::abs(n - own) <= std::abs(m - own)) {
        if (scanToward(car, h, h.hallCall)) return go(car, h), true;
        if (ahead(back, n, own)) return goTurning(car, back), true;
    }
    // Strictly nearer than the other car to the farthest call of the other
    // direction: go on toward it, or turn back for those calls behind.
    if (other > 0 && std::abs(n - other) < std::abs(m - other)) {
        if (ahead(h, n, other)) return go(car, h), true;
        if (scanToward(car, back, back.hallCall)) return goTurning(car, back), true;
    }
    // Whatever the other car does: calls of its heading ahead, then the
    // farthest call of its heading behind, the farthest of the other direction
    // ahead, and last the other direction's calls behind.
    if (scanToward(car, h, h.hallCall)) return go(car, h), true;
    if (own > 0 && ahead(back, n, own)) return goTurning(car, back), true;
    if (other > 0 && ahead(h, n, other)) return go(car, h), true;
    if (scanToward(car, back, back.hallCall)) return goTurning(car, back), true;
    // Nothing to do: stay.
    return false;
}

void carTick(const Shaft& shaft) {
    Car& car = carOf(shaft);
    if (car.doorsOpen != 0 || car.doorsClosing != 0) {
        if (car.doorsOpen == 1)
            doorsOpenStep(shaft);
        else if (car.doorsClosing == 1)
            doorsCloseStep(shaft);
        return;
    }
    if (car.ready == 1 && decide(shaft, car, car.headingUp == 1 ? kUp : kDown)) return;
    if (car.movingUp == 1)
        travelUpStep(shaft);
    else if (car.movingDown == 1)
        travelDownStep(shaft);
}

}  // namespace

void leftCarTick() { carTick(kLeftShaft); }
void rightCarTick() { carTick(kRightShaft); }
