#include <cstdlib>
#include <initializer_list>

#include "elevators/car.h"
#include "guard/guard.h"
#include "scene/figures.h"
#include "scene/lamps.h"
#include "scene/shaft.h"
#include "screens/game_end.h"
#include "services/clock.h"
#include "services/graphics.h"
#include "services/random.h"
#include "state/game_state.h"

namespace {

constexpr int16_t kPanelX = 320;
constexpr int16_t kCaptureReach = 100;
constexpr int16_t kBoardWider = 4, kZapWider = 10;
// The patrol walks to and fro about the panel, each turn point drawn anew at
// the turn before it, short of its farthest by a random part of the spread:
// the right turn at 331 to 380, the left at 260 to 309.
constexpr int16_t kRightTurnFarthest = 380, kLeftTurnFarthest = 260;
constexpr int kTurnSpread = 50;

// The figure standing at a landing, in the current colour.
void eraseGuardAtLanding(const Shaft& s) {
    fillRect(static_cast<int16_t>(s.landing - 2), static_cast<int16_t>(s.landing + 3),
             static_cast<int16_t>(game.guardY - 9), static_cast<int16_t>(game.guardY + 10));
}

// A way to another floor: the hall call for it, the floor that has no such
// button, and the heading of a car that serves it.
struct Way {
    int hallCall;
    int16_t noButtonOn;
    void (*drawLamp)(int16_t colour, int16_t floor);
    int16_t Car::*heading;
};
constexpr Way kDown{downCall, kBottomFloor, drawDownCallLamp, &Car::headingDown};
constexpr Way kUp{upCall, kTopFloor, drawUpCallLamp, &Car::headingUp};

// Standing at the centre panel the guard presses its way's button, unless
// the call is already pending.
void press(const Way& way) {
    const int16_t gf = game.guardFloor;
    if (game.guardX != kPanelX || gf == way.noButtonOn) return;
    auto& flag = game.callTable[callRow(gf)][way.hallCall];
    if (flag != 0) return;
    way.drawLamp(Colour::black, gf);
    way.drawLamp(Colour::yellow, gf);
    flag = 1;
}

void guardBoard(const Shaft& s) {
    game.*s.guard.boardTurnX = s.landing;
    if (!doorsWiderThan(carOf(s), kBoardWider) || game.guardX != s.landing) return;
    setColour(Colour::black);
    eraseGuardAtLanding(s);
    game.guardWalkingLeft = game.guardWalkingRight = 0;
    game.guardX = s.doorX;
    game.guardY = static_cast<int16_t>(floorY(game.guardFloor) + 34);
    game.*s.car.guardRides = 1;
    drawGuard(Colour::lightGreen);
}

// Call a car the guard's way, and board one here that heads that way. The
// right car is tried first; trying the left one after boarding still aims
// the left turn point at its landing.
void go(const Way& way) {
    press(way);
    for (const Shaft* s : {&kRightShaft, &kLeftShaft}) {
        const Car& car = carOf(*s);
        if (car.floor == game.guardFloor && car.*way.heading == 1) guardBoard(*s);
    }
}

// Toward the player's floor, when it is another.
void goTowardPlayer() {
    if (game.playerFloor > game.guardFloor)
        go(kDown);
    else if (game.playerFloor < game.guardFloor)
        go(kUp);
}

void blinkLamp() {
    if (game.guardBlinkCount % 10 == 0) {
        game.guardBlinkCount = 0;
        // Red and dark on the player's floor, green and dark elsewhere.
        const int16_t lit = game.guardFloor == game.playerFloor ? Colour::lightRed : Colour::lightGreen;
        game.guardLampColor = game.guardLampColor == lit ? Colour::darkGrey : lit;
    }
    ++game.guardBlinkCount;
}

void capture() {
    setColour(Colour::lightRed);
    drawLine(game.guardX, static_cast<int16_t>(game.guardY - 3), game.playerX, static_cast<int16_t>(game.guardY - 3));
    delayMs(1000);
    losePrompt();
}

// The player's car stands at the guard's floor or is one floor away and
// coming toward it.
bool arrivingHere(const Car& car) {
    const int16_t pf = game.playerFloor, gf = game.guardFloor;
    return pf == gf || (car.movingDown == 1 && pf + 1 == gf) || (car.movingUp == 1 && gf + 1 == pf);
}

// The player's car comes to the guard's floor: wait at its landing and zap
// the player as soon as the doors are open wide enough.
void approach(const Shaft& s) {
    press(kDown);
    press(kUp);
    game.*s.guard.boardTurnX = s.landing;
    if (doorsWiderThan(carOf(s), kZapWider) && game.guardX == s.landing) zapPlayerInCar(s);
}

void onFoot() {
    blinkLamp();
    if (inHallway(game.playerX)) {
        if (game.playerFloor == game.guardFloor) {
            if (std::abs(game.playerX - game.guardX) < kCaptureReach) capture();
        } else {
            goTowardPlayer();
        }
    } else if (const Shaft* s = shaftRiddenBy(&ShaftCar::playerRides)) {
        if (arrivingHere(carOf(*s)))
            approach(*s);
        else
            goTowardPlayer();
    }
}

// Waiting past a turn point, the guard turns on one draw in ten.
void waitForTurn(int16_t GameState::*turnTo, int16_t GameState::*stopping, int16_t GameState::*newTurnX, int16_t base,
                 int sign) {
    if (randomNumber() % 10 == 0) {
        game.*stopping = 0;
        game.*turnTo = 1;
        game.*newTurnX = static_cast<int16_t>(base + sign * (randomNumber() % kTurnSpread));
    }
    drawGuard(game.guardLampColor);
}

void stepGuard(int16_t dx) {
    setColour(Colour::black);
    game.guardX = static_cast<int16_t>(game.guardX + dx);
    fillRect(static_cast<int16_t>(game.guardX - 4), static_cast<int16_t>(game.guardX + 4),
             static_cast<int16_t>(game.guardY - 9), static_cast<int16_t>(game.guardY + 10));
    drawGuard(game.guardLampColor);
}

void patrol() {
    if (game.guardWalkingLeft == 1) {
        if (game.guardX >= game.guardLeftTurnX)
            stepGuard(-2);
        else
            waitForTurn(&GameState::guardWalkingRight, &GameState::guardWalkingLeft, &GameState::guardRightTurnX,
                        kRightTurnFarthest, -1);
    } else if (game.guardWalkingRight == 1) {
        if (game.guardX <= game.guardRightTurnX)
            stepGuard(+2);
        else
            waitForTurn(&GameState::guardWalkingLeft, &GameState::guardWalkingRight, &GameState::guardLeftTurnX,
                        kLeftTurnFarthest, +1);
    }
}

// Does floor f meet the placement rules still in force?
bool fits(int f, bool carRules, bool distanceRule) {
    const int pf = game.playerFloor;
    if (f == pf) return false;
    if (carRules && (f == game.leftCar.floor || f == game.rightCar.floor)) return false;
    return !distanceRule || std::abs(pf - f) >= 3;
}

bool anyFloorFits(bool carRules, bool distanceRule) {
    for (int f = 0; f < kFloors; ++f)
        if (fits(f, carRules, distanceRule)) return true;
    return false;
}

}  // namespace

// With the player on floor index 2, 3 or 4 and the cars on exactly the two
// floors far enough away, no floor can be drawn: then the cars' floors stop
// counting (and, should even that leave none, the distance), but never the
// player's own floor. The draws themselves go on one number a try.
void placeGuard() {
    bool carRules = true, distanceRule = true;
    if (!anyFloorFits(carRules, distanceRule)) carRules = false;
    if (!anyFloorFits(carRules, distanceRule)) distanceRule = false;
    int16_t f;
    do {
        f = static_cast<int16_t>(randomNumber() % 7);
    } while (!fits(f, carRules, distanceRule));
    game.guardX = 200;
    game.guardY = static_cast<int16_t>(floorY(f) + 37);
    game.guardFloor = f;
    drawGuard(Colour::lightGreen);
}

void guardTick() {
    if (inHallway(game.guardX))
        onFoot();
    else if (const Shaft* s = shaftRiddenBy(&ShaftCar::guardRides))
        guardRide(*s);
    patrol();  // also after a capture's prompt
}

void zapPlayerInCar(const Shaft& s) {
    setColour(Colour::black);
    eraseGuardAtLanding(s);
    setColour(Colour::lightRed);
    fillLandingDoors(s, game.guardFloor);
    delayMs(1000);
    setColour(Colour::black);
    fillLandingDoors(s, game.guardFloor);
    losePrompt();
}
