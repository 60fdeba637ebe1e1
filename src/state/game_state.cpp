#include "state/game_state.h"

#include "services/keyboard.h"

GameState game;

namespace {
void remember(Keystroke k) {
    game.keyChar = k.charCode;
    game.keyScan = k.scanCode;
}
}  // namespace

// Every game starts from the values the program starts with, except what the
// set-up goes on to set (the car floors, the call table, the positions, the
// gems) and what carries over from the game before (guardRightTurnX,
// scanFloor, the keyboard fields, the video mode, playAgain, and gameActive
// until the instructions have been read). The cars keep their floors for now:
// the guard is placed while they still hold the last game's.
void writeGameResetValues() {
    static const GameState start{};
    const auto resetCar = [](Car& car, const Car& from) {
        const int16_t floor = car.floor;
        car = from;
        car.floor = floor;
    };
    resetCar(game.leftCar, start.leftCar);
    resetCar(game.rightCar, start.rightCar);
    game.lowestUpCall = start.lowestUpCall;
    game.highestDownCall = start.highestDownCall;
    game.playerWalkingLeft = start.playerWalkingLeft;
    game.playerWalkingRight = start.playerWalkingRight;
    game.playerInLeftCar = start.playerInLeftCar;
    game.playerInRightCar = start.playerInRightCar;
    game.playerColor = start.playerColor;
    game.allGemsTaken = start.allGemsTaken;
    game.guardWalkingLeft = start.guardWalkingLeft;
    game.guardWalkingRight = start.guardWalkingRight;
    game.guardInLeftCar = start.guardInLeftCar;
    game.guardInRightCar = start.guardInRightCar;
    game.guardLeftTurnX = start.guardLeftTurnX;
    game.guardLampColor = start.guardLampColor;
    game.guardBlinkCount = start.guardBlinkCount;
}

void readKeyPoll() { remember(pollKey()); }
void readKeyWait() { remember(waitKey()); }
