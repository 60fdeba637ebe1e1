#include <cstdlib>

#include "elevators/call_table.h"
#include "guard/guard.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/random.h"
#include "scene/figures.h"
#include "screens/game_end.h"
#include "state/game_state.h"

namespace {

using i16 = int16_t;

constexpr i16 kPanelX = 320;
constexpr i16 kCaptureReach = 100;
constexpr i16 kBoardWider = 4, kZapWider = 10;

bool inHallway(i16 x) { return x > 169 && x < 471; }

// A hall call of the guard's floor, pressed only when it is not pending.
void pressIfIdle(int column, void (*drawLamp)(i16, i16)) {
    const i16 gf = game.guardFloor;
    auto& flag = game.callTable[7 - gf][column];
    if (flag != 0) return;
    drawLamp(0, gf);
    drawLamp(14, gf);
    flag = 1;
}

void pressDown() {
    if (game.guardX == kPanelX && game.guardFloor < kBottomFloor) pressIfIdle(downCall, drawDownCallLamp);
}
void pressUp() {
    if (game.guardX == kPanelX && game.guardFloor > kTopFloor) pressIfIdle(upCall, drawUpCallLamp);
}

void blinkLamp() {
    if (game.guardBlinkCount % 10 == 0) {
        game.guardBlinkCount = 0;
        // Red and dark on the player's floor, green and dark elsewhere.
        const i16 lit = game.guardFloor == game.playerFloor ? 12 : 10;
        game.guardLampColor = game.guardLampColor == lit ? 8 : lit;
    }
    ++game.guardBlinkCount;
}

void capture() {
    setColor(12);
    moveTo(game.guardX, static_cast<i16>(game.guardY - 3));
    lineTo(game.playerX, static_cast<i16>(game.guardY - 3));
    delayMs(1000);
    losePrompt();
}

void guardBoard(const GuardCarSide& s) {
    game.*s.boardTurnX = s.doorX;
    if (doorsWiderThan(game.*s.car.self, kBoardWider) != 1 || game.guardX != s.doorX) return;
    setColor(0);
    fillRect(s.stripMin, s.stripMax, static_cast<i16>(game.guardY - 9), static_cast<i16>(game.guardY + 10));
    game.guardWalkingLeft = game.guardWalkingRight = 0;
    game.guardX = s.insideX;
    game.guardY = static_cast<i16>(50 * game.guardFloor + 34);
    game.*s.riding = 1;
    drawGuard(10);
}

// The player's car stands at the guard's floor or is one floor away and
// coming toward it.
bool arrivingHere(const Car& car) {
    const i16 pf = game.playerFloor, gf = game.guardFloor;
    return pf == gf || (car.movingDown == 1 && pf + 1 == gf) || (car.movingUp == 1 && gf + 1 == pf);
}

void approach(const GuardCarSide& s) {
    if (game.guardX == kPanelX) {
        if (game.guardFloor < kBottomFloor) pressIfIdle(downCall, drawDownCallLamp);
        if (game.guardFloor > kTopFloor) pressIfIdle(upCall, drawUpCallLamp);
    }
    game.*s.boardTurnX = s.doorX;
    if (doorsWiderThan(game.*s.car.self, kZapWider) == 1 && game.guardX == s.doorX)
        zapPlayerInCar(s.stripMin, s.stripMax, s.doorsMin, s.doorsMax);
}

void followPlayerTo(const GuardCarSide& s) {
    if (arrivingHere(game.*s.car.self))
        approach(s);
    else if (game.playerFloor > game.guardFloor)
        guardGoDown();
    else if (game.playerFloor < game.guardFloor)
        guardGoUp();
}

void onFoot() {
    blinkLamp();
    if (inHallway(game.playerX)) {
        if (game.playerFloor == game.guardFloor) {
            if (std::abs(game.playerX - game.guardX) < kCaptureReach) capture();
        } else if (game.playerFloor > game.guardFloor) {
            guardGoDown();
        } else {
            guardGoUp();
        }
    } else if (game.playerInLeftCar == 1) {
        followPlayerTo(kGuardLeftCar);
    } else if (game.playerInRightCar == 1) {
        followPlayerTo(kGuardRightCar);
    }
}

// Waiting past a turn point, the guard turns on one draw in ten.
void waitForTurn(i16 GameState::*turnTo, i16 GameState::*stopping, i16 GameState::*newTurnX, i16 base, int sign) {
    if (randomNumber() % 10 == 0) {
        game.*stopping = 0;
        game.*turnTo = 1;
        game.*newTurnX = static_cast<i16>(base + sign * (randomNumber() % 50));
    }
    drawGuard(game.guardLampColor);
}

void patrol() {
    if (game.guardWalkingLeft == 1) {
        if (game.guardX >= game.guardLeftTurnX)
            stepGuardLeft();
        else
            waitForTurn(&GameState::guardWalkingRight, &GameState::guardWalkingLeft, &GameState::guardRightTurnX, 380,
                        -1);
    } else if (game.guardWalkingRight == 1) {
        if (game.guardX <= game.guardRightTurnX)
            stepGuardRight();
        else
            waitForTurn(&GameState::guardWalkingLeft, &GameState::guardWalkingRight, &GameState::guardLeftTurnX, 260,
                        +1);
    }
}

void stepGuard(i16 dx) {
    setColor(0);
    game.guardX = static_cast<i16>(game.guardX + dx);
    fillRect(static_cast<i16>(game.guardX - 4), static_cast<i16>(game.guardX + 4), static_cast<i16>(game.guardY - 9),
             static_cast<i16>(game.guardY + 10));
    drawGuard(game.guardLampColor);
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

const GuardCarSide kGuardLeftCar{kLeftCar,
                                 &GameState::guardInLeftCar,
                                 &GameState::playerInLeftCar,
                                 &GameState::playerInRightCar,
                                 170,
                                 &GameState::guardLeftTurnX,
                                 140,
                                 168,
                                 173,
                                 121,
                                 159,
                                 138,
                                 142,
                                 &GameState::guardWalkingRight,
                                 &GameState::guardRightTurnX,
                                 470};
const GuardCarSide kGuardRightCar{kRightCar,
                                  &GameState::guardInRightCar,
                                  &GameState::playerInRightCar,
                                  &GameState::playerInLeftCar,
                                  470,
                                  &GameState::guardRightTurnX,
                                  500,
                                  468,
                                  473,
                                  481,
                                  519,
                                  498,
                                  502,
                                  &GameState::guardWalkingLeft,
                                  &GameState::guardLeftTurnX,
                                  170};

// With the player on floor index 2, 3 or 4 and the cars on exactly the two
// floors far enough away, no floor can be drawn: then the cars' floors stop
// counting (and, should even that leave none, the distance), but never the
// player's own floor. The draws themselves go on one number a try.
void placeGuard() {
    bool carRules = true, distanceRule = true;
    if (!anyFloorFits(carRules, distanceRule)) carRules = false;
    if (!anyFloorFits(carRules, distanceRule)) distanceRule = false;
    i16 f;
    do {
        f = static_cast<i16>(randomNumber() % 7);
    } while (!fits(f, carRules, distanceRule));
    game.guardX = 200;
    game.guardY = static_cast<i16>(50 * f + 37);
    game.guardFloor = f;
    drawGuard(10);
}

void guardTick() {
    if (inHallway(game.guardX))
        onFoot();
    else if (game.guardInLeftCar == 1)
        guardRide(kGuardLeftCar);
    else if (game.guardInRightCar == 1)
        guardRide(kGuardRightCar);
    patrol();  // also after a capture's prompt
}

void stepGuardLeft() { stepGuard(-2); }
void stepGuardRight() { stepGuard(+2); }

void guardGoDown() {
    pressDown();
    if (game.rightCar.floor == game.guardFloor && game.rightCar.headingDown == 1) guardBoardRightCar();
    if (game.leftCar.floor == game.guardFloor && game.leftCar.headingDown == 1) guardBoardLeftCar();
}

void guardGoUp() {
    pressUp();
    if (game.rightCar.floor == game.guardFloor && game.rightCar.headingUp == 1) guardBoardRightCar();
    if (game.leftCar.floor == game.guardFloor && game.leftCar.headingUp == 1) guardBoardLeftCar();
}

void guardBoardLeftCar() { guardBoard(kGuardLeftCar); }
void guardBoardRightCar() { guardBoard(kGuardRightCar); }

void zapPlayerInCar(i16 stripXmin, i16 stripXmax, i16 carXmin, i16 carXmax) {
    const i16 y0 = static_cast<i16>(50 * game.guardFloor);
    setColor(0);
    fillRect(stripXmin, stripXmax, static_cast<i16>(game.guardY - 9), static_cast<i16>(game.guardY + 10));
    setColor(12);
    fillRect(carXmin, carXmax, static_cast<i16>(y0 + 9), static_cast<i16>(y0 + 46));
    delayMs(1000);
    setColor(0);
    fillRect(carXmin, carXmax, static_cast<i16>(y0 + 9), static_cast<i16>(y0 + 46));
    losePrompt();
}
