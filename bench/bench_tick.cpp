// The cost of one tick of the game, pauses not slept, from fixed situations.
#include <benchmark/benchmark.h>

#include "elevators/call_table.h"
#include "hosts/headless/headless_host.h"
#include "player/player.h"
#include "scene/building.h"
#include "services/graphics.h"
#include "services/keyboard_state.h"
#include "services/platform.h"
#include "shell/game_loop.h"
#include "state/game_state.h"

namespace {

HeadlessHost host;

// A game just set up: building, cars at their start floors, the player on
// floor index 3, the guard walking on floor index 0.
GameState freshGame() {
    game = GameState{};
    startPlatform(host);
    setMode(kGraphicsMode);
    pushKeystroke({' ', 0});
    setUpGame();
    game.playerFloor = 3;
    game.playerX = 400;
    game.playerY = 180;
    game.guardFloor = 0;
    game.guardX = 300;
    game.guardY = 37;
    game.guardLeftTurnX = 0;  // walks without waiting for a turn
    return game;
}

void runTicks(benchmark::State& state, const GameState& start) {
    for (auto _ : state) {
        game = start;
        tick();
        benchmark::DoNotOptimize(game.leftCar.step);
    }
}

void BM_TickIdle(benchmark::State& state) { runTicks(state, freshGame()); }

void BM_TickBothCarsBusy(benchmark::State& state) {
    GameState s = freshGame();
    s.leftCar = Car{.floor = 2, .step = 25, .movingDown = 1, .ready = 0, .headingDown = 1};
    s.rightCar = Car{.floor = 4, .step = 10, .doorsOpen = 1, .ready = 1, .headingUp = 1};
    runTicks(state, s);
}

void BM_TickWalkingAndTravelling(benchmark::State& state) {
    GameState s = freshGame();
    s.playerWalkingLeft = 1;
    s.leftCar = Car{.floor = 2, .step = 25, .movingDown = 1, .ready = 0, .headingDown = 1};
    runTicks(state, s);
}

BENCHMARK(BM_TickIdle);
BENCHMARK(BM_TickBothCarsBusy);
BENCHMARK(BM_TickWalkingAndTravelling);

}  // namespace
