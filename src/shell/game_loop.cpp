#include "shell/game_loop.h"

#include "elevators/call_table.h"
#include "elevators/dispatcher.h"
#include "guard/guard.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/probe.h"
#include "player/player.h"
#include "scene/building.h"
#include "screens/screens.h"
#include "shell/game_state.h"
#include "shell/video.h"

namespace {
// Counted for the trace only; the game itself never looks at them.
int gameNumber = 0;
int tickNumber = 0;

// Step 1 of the set-up: every game starts from the values the program
// starts with, except what later steps set (the car floors, the call table,
// the positions, the gems) and what carries over (guardRightTurnX, scanFloor,
// the keyboard fields, the video mode, playAgain, gameActive until step 4).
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
}  // namespace

void clearScreen() {
    setColor(0);
    fillRect(0, 640, 0, 350);
}

void setUpGame() {
    writeGameResetValues();
    clearScreen();
    instructionsScreen();
    game.gameActive = 1;
    clearScreen();
    drawBuilding();
    clearCallTable();
    placePlayer();
    placeGuard();  // sees the car floors the previous game left
    drawCarsAtStart();
    layGems();
}

void tick() {
    leftCarTick();
    delayMs(10);
    guardTick();
    delayMs(10);
    rightCarTick();
    delayMs(10);
    playerTick();
    delayMs(10);
    guardTick();
}

void mainRoutine() {
    gameNumber = 0;
    checkVideo();
    titleScreen();
    while (game.playAgain == 1) {
        setUpGame();
        ++gameNumber;
        tickNumber = 0;
        while (game.gameActive == 1) {
            tick();
            tickEnded(gameNumber, ++tickNumber);
        }
    }
}
