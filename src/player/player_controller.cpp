#include "elevators/call_table.h"
#include "elevators/car.h"
#include "platform/keyboard.h"
#include "player/player.h"
#include "scene/building.h"
#include "scene/figures.h"
#include "screens/game_end.h"
#include "state/game_state.h"

namespace {

using i16 = int16_t;

// Places in a hallway that keys react to.
constexpr i16 kHallwayLeftEnd = 170, kHallwayRightEnd = 470;
constexpr i16 kPanelFrom = 313, kPanelTo = 327;    // in front of the centre call panel
constexpr i16 kGemFrom = 257, kGemTo = 263;        // over the floor's gem
constexpr i16 kHallwayFigure = 8, kCarFigure = 3;  // half-widths of the erase
constexpr int16_t kBoardWider = 4, kLeaveWider = 7;

// Boarding and leaving differ between the cars only in these constants.
struct PlayerCarSide {
    const CarSide& car;
    i16 GameState::*inCar;
    i16 insideX;   // where the figure stands in the car
    i16 outsideX;  // where it steps out to, walking away from the shaft
    void (*walkAway)();
    i16 GameState::*walkingAway, GameState::*walkingBack;
};
const PlayerCarSide kLeftSide{kLeftCar,
                              &GameState::playerInLeftCar,
                              140,
                              172,
                              stepPlayerRight,
                              &GameState::playerWalkingRight,
                              &GameState::playerWalkingLeft};
const PlayerCarSide kRightSide{kRightCar,
                               &GameState::playerInRightCar,
                               500,
                               468,
                               stepPlayerLeft,
                               &GameState::playerWalkingLeft,
                               &GameState::playerWalkingRight};

const Car& carOf(const PlayerCarSide& s) { return game.*s.car.self; }

bool inHallway() { return game.playerX >= kHallwayLeftEnd && game.playerX <= kHallwayRightEnd; }

void stopWalking() { game.playerWalkingLeft = game.playerWalkingRight = 0; }

void stopAndStand() {
    stopWalking();
    erasePlayer(kHallwayFigure);
    drawPlayer(Pose::standing, game.playerColor);
}

// The car is here with its doors open wider than n.
bool carOpenHere(const PlayerCarSide& s, int16_t n) {
    return game.playerFloor == carOf(s).floor && doorsWiderThan(carOf(s), n) == 1;
}

void board(const PlayerCarSide& s) {
    stopWalking();
    game.*s.inCar = 1;
    erasePlayer(kHallwayFigure);
    game.playerX = s.insideX;
    game.playerY = static_cast<i16>(game.playerY - 3);
    drawPlayer(Pose::standing, game.playerColor);
}

void leave(const PlayerCarSide& s) {
    game.*s.inCar = 0;
    erasePlayer(kCarFigure);
    game.playerX = s.outsideX;
    game.playerY = static_cast<i16>(game.playerY + 3);
    game.*s.walkingBack = 0;
    game.*s.walkingAway = 1;
    s.walkAway();
}

void takeGem() {
    const i16 f = game.playerFloor;
    game.allGemsTaken = 1;
    game.gemTaken[f] = 1;
    eraseGem();
    game.playerColor = static_cast<i16>(9 + f);  // the colour the gem was drawn in
    drawPlayer(Pose::armRaised, game.playerColor);
    for (uint8_t taken : game.gemTaken)
        if (taken == 0) game.allGemsTaken = 0;
}

// Both ways out need all the gems and the bottom floor.
bool mayLeaveBuilding() { return game.allGemsTaken == 1 && game.playerFloor == kBottomFloor; }

// A hall call at the centre panel: the arm goes up whether or not the floor
// has the button, and the lamp is relit even when the call is pending.
void pressPanel(int column, i16 missingOn, void (*drawLamp)(i16, i16)) {
    stopWalking();
    erasePlayer(kHallwayFigure);
    drawPlayer(Pose::armRaised, game.playerColor);
    const i16 f = game.playerFloor;
    if (f == missingOn) return;
    drawLamp(0, f);
    drawLamp(14, f);
    game.callTable[7 - f][column] = 1;
}

bool atPanel() { return game.playerX >= kPanelFrom && game.playerX <= kPanelTo; }

void requestFloor(uint8_t digit) {
    const int d = digit - '0';
    if (game.playerInLeftCar == 1) {
        game.callTable[d][leftCarRequest] = 1;
        drawLeftRequestLamp(14, static_cast<i16>(7 - d));
    } else if (game.playerInRightCar == 1) {
        game.callTable[d][rightCarRequest] = 1;
        drawRightRequestLamp(14, static_cast<i16>(7 - d));
    }
}

void leftKey() {
    const i16 x = game.playerX;
    if (x >= kHallwayLeftEnd + 2 && x <= kHallwayRightEnd) {
        game.playerWalkingLeft = 1;
        game.playerWalkingRight = 0;
        stepPlayerLeft();
    } else if (x == kHallwayLeftEnd) {
        if (mayLeaveBuilding()) winSequence();
        if (carOpenHere(kLeftSide, kBoardWider)) board(kLeftSide);
    } else if (x == kRightSide.insideX) {
        if (carOpenHere(kRightSide, kLeaveWider)) leave(kRightSide);
    } else if (x == kLeftSide.insideX) {
        if (mayLeaveBuilding() && doorsWiderThan(game.leftCar, kLeaveWider) == 1) winSequence();
    }
}

void rightKey() {
    const i16 x = game.playerX;
    if (x >= kHallwayLeftEnd && x <= kHallwayRightEnd - 2) {
        game.playerWalkingLeft = 0;
        game.playerWalkingRight = 1;
        stepPlayerRight();
    } else if (x == kHallwayRightEnd) {
        if (carOpenHere(kRightSide, kBoardWider)) board(kRightSide);
    } else if (x == kLeftSide.insideX) {
        if (carOpenHere(kLeftSide, kLeaveWider)) leave(kLeftSide);
    }
}

void upKey() {
    if (atPanel()) {
        pressPanel(upCall, kTopFloor, drawUpCallLamp);
    } else if (game.playerX >= kGemFrom && game.playerX <= kGemTo) {
        stopWalking();
        erasePlayer(kHallwayFigure);
        if (game.gemTaken[game.playerFloor] == 1)
            drawPlayer(Pose::standing, game.playerColor);
        else
            takeGem();
    } else if (inHallway()) {
        stopAndStand();
    }
}

void downKey() {
    if (atPanel())
        pressPanel(downCall, kBottomFloor, drawDownCallLamp);
    else if (inHallway())
        stopAndStand();
}

// No key for the walk: it goes on until a hallway end.
void walkOn() {
    if (game.playerWalkingLeft == 1) {
        if (game.playerX >= kHallwayLeftEnd + 2)
            stepPlayerLeft();
        else
            stopAndStand();
    } else if (game.playerWalkingRight == 1) {
        if (game.playerX <= kHallwayRightEnd - 2)
            stepPlayerRight();
        else
            stopAndStand();
    }
}

}  // namespace

void playerTick() {
    readKeyPoll();
    const uint8_t c = game.keyChar;
    if (c == kKeyEsc) {
        losePrompt();
    } else if (c >= '1' && c <= '7') {
        requestFloor(c);  // a walk in progress waits out this tick
    } else if (c == 0 && game.keyScan == kScanLeft) {
        leftKey();
    } else if (c == 0 && game.keyScan == kScanRight) {
        rightKey();
    } else if (c == 0 && game.keyScan == kScanUp) {
        upKey();
    } else if (c == 0 && game.keyScan == kScanDown) {
        downKey();
    } else {
        walkOn();
    }
}
