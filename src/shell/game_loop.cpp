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

// Step 1 of the set-up: what every game starts from. The car floors, the
// call table, the positions, the gems and the keyboard fields are left for
// the later steps (or carried over).
void writeGameResetValues() {
    const auto resetCar = [](Car& car, int16_t up) {
        car.step = 1;
        car.movingUp = car.movingDown = 0;
        car.doorsOpen = car.doorsClosing = 0;
        car.ready = 1;
        car.headingUp = up;
        car.headingDown = static_cast<int16_t>(1 - up);
    };
    resetCar(game.leftCar, 1);
    resetCar(game.rightCar, 0);
    game.lowestUpCall = 0;
    game.highestDownCall = 0;
    game.playerWalkingLeft = game.playerWalkingRight = 0;
    game.playerInLeftCar = game.playerInRightCar = 0;
    game.playerColor = 15;
    game.allGemsTaken = 0;
    game.guardWalkingLeft = 1;
    game.guardWalkingRight = 0;
    game.guardInLeftCar = game.guardInRightCar = 0;
    game.guardLeftTurnX = 201;
    game.guardLampColor = 10;
    game.guardBlinkCount = 1;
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
