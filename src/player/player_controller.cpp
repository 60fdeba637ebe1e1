#include "elevators/car.h"
#include "player/player.h"
#include "scene/building.h"
#include "scene/figures.h"
#include "scene/lamps.h"
#include "scene/shaft.h"
#include "screens/game_end.h"
#include "services/keyboard.h"
#include "state/game_state.h"

namespace {

// Places in a hallway that keys react to.
constexpr int16_t kPanelFrom = 313, kPanelTo = 327;    // in front of the centre call panel
constexpr int16_t kGemFrom = 257, kGemTo = 263;        // over the floor's gem
constexpr int16_t kHallwayFigure = 8, kCarFigure = 3;  // half-widths of the erase
constexpr int16_t kBoardWider = 4, kLeaveWider = 7;

void stepAway(const Shaft& s) {
    if (s.away > 0)
        stepPlayerRight();
    else
        stepPlayerLeft();
}

void stopWalking() { game.playerWalkingLeft = game.playerWalkingRight = 0; }

void stopAndStand() {
    stopWalking();
    erasePlayer(kHallwayFigure);
    drawPlayer(Pose::standing, game.playerColor);
}

// The car is here with its doors open wider than n.
bool carOpenHere(const Shaft& s, int16_t n) {
    return game.playerFloor == carOf(s).floor && doorsWiderThan(carOf(s), n);
}

void board(const Shaft& s) {
    stopWalking();
    game.*s.car.playerRides = 1;
    erasePlayer(kHallwayFigure);
    game.playerX = s.doorX;
    game.playerY = static_cast<int16_t>(game.playerY - 3);
    drawPlayer(Pose::standing, game.playerColor);
}

void leave(const Shaft& s) {
    game.*s.car.playerRides = 0;
    erasePlayer(kCarFigure);
    game.playerX = static_cast<int16_t>(s.landing + 2 * s.away);  // one step into the hallway
    game.playerY = static_cast<int16_t>(game.playerY + 3);
    game.*s.player.walkingBack = 0;
    game.*s.player.walkingAway = 1;
    stepAway(s);
}

void takeGem() {
    const int16_t f = game.playerFloor;
    game.allGemsTaken = 1;
    game.gemTaken[f] = 1;
    eraseGem();
    game.playerColor = gemColour(f);  // the colour the gem was drawn in
    drawPlayer(Pose::armRaised, game.playerColor);
    for (uint8_t taken : game.gemTaken)
        if (taken == 0) game.allGemsTaken = 0;
}

// Both ways out need all the gems and the bottom floor.
bool mayLeaveBuilding() { return game.allGemsTaken == 1 && game.playerFloor == kBottomFloor; }

// A hall call at the centre panel: the arm goes up whether or not the floor
// has the button, and the lamp is relit even when the call is pending.
void pressPanel(int column, int16_t missingOn, void (*drawLamp)(int16_t, int16_t)) {
    stopWalking();
    erasePlayer(kHallwayFigure);
    drawPlayer(Pose::armRaised, game.playerColor);
    const int16_t f = game.playerFloor;
    if (f == missingOn) return;
    drawLamp(Colour::black, f);
    drawLamp(Colour::yellow, f);
    game.callTable[callRow(f)][column] = 1;
}

bool atPanel() { return game.playerX >= kPanelFrom && game.playerX <= kPanelTo; }

// A digit asks the player's car for that floor; outside a car it does nothing.
void requestFloor(uint8_t digit) {
    const int row = digit - '0';
    if (const Shaft* s = shaftRiddenBy(&ShaftCar::playerRides)) {
        game.callTable[row][s->car.requestColumn] = 1;
        drawRequestLamp(*s, Colour::yellow, floorOfRow(row));
    }
}

void leftKey() {
    const int16_t x = game.playerX;
    if (x >= kHallwayLeftEnd + 2 && x <= kHallwayRightEnd) {
        game.playerWalkingLeft = 1;
        game.playerWalkingRight = 0;
        stepPlayerLeft();
    } else if (x == kHallwayLeftEnd) {
        if (mayLeaveBuilding()) winSequence();
        if (carOpenHere(kLeftShaft, kBoardWider)) board(kLeftShaft);
    } else if (x == kRightShaft.doorX) {
        if (carOpenHere(kRightShaft, kLeaveWider)) leave(kRightShaft);
    } else if (x == kLeftShaft.doorX) {
        if (mayLeaveBuilding() && doorsWiderThan(game.leftCar, kLeaveWider)) winSequence();
    }
}

void rightKey() {
    const int16_t x = game.playerX;
    if (x >= kHallwayLeftEnd && x <= kHallwayRightEnd - 2) {
        game.playerWalkingLeft = 0;
        game.playerWalkingRight = 1;
        stepPlayerRight();
    } else if (x == kHallwayRightEnd) {
        if (carOpenHere(kRightShaft, kBoardWider)) board(kRightShaft);
    } else if (x == kLeftShaft.doorX) {
        if (carOpenHere(kLeftShaft, kLeaveWider)) leave(kLeftShaft);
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
    } else if (inHallway(game.playerX)) {
        stopAndStand();
    }
}

void downKey() {
    if (atPanel())
        pressPanel(downCall, kBottomFloor, drawDownCallLamp);
    else if (inHallway(game.playerX))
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
