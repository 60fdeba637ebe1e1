#include "shell/game_loop.h"

#include "elevators/call_table.h"
#include "elevators/dispatcher.h"
#include "guard/guard.h"
#include "player/player.h"
#include "scene/building.h"
#include "screens/title_and_instructions.h"
#include "services/clock.h"
#include "services/controls_state.h"
#include "services/tick_watch.h"
#include "shell/display_check.h"
#include "state/game_state.h"

namespace {
// Counted for the trace only; the game itself never looks at them.
int gameNumber = 0;
int tickNumber = 0;

// A pad's up and down choose floors while the player rides, and the page
// shows the floor buttons then: the controls learn it every tick.
void tellControlsOfPlay() {
    const bool riding = game.playerInLeftCar == 1 || game.playerInRightCar == 1;
    tellControls({riding ? Asked::riding : Asked::play, static_cast<int8_t>(riding ? 7 - game.playerFloor : 0),
                  Screen::building});
}

}  // namespace

LoopCount loopCount() { return {gameNumber, tickNumber}; }
void setLoopCount(LoopCount count) {
    gameNumber = count.game;
    tickNumber = count.tick;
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
    tellControlsOfPlay();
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
    playGames(false);
}

void playGames(bool afterATick) {
    while (afterATick || game.playAgain == 1) {
        if (!afterATick) {
            setUpGame();
            ++gameNumber;
            tickNumber = 0;
        }
        afterATick = false;
        while (game.gameActive == 1) {
            tick();
            reportTickEnded(gameNumber, ++tickNumber);
        }
    }
}
