// Whole runs with random keys: many games, each ending by capture, ESC or a
// win, with the game state consistent at the end of every tick.
#include <string>

#include "scene/geometry.h"
#include "support/car_invariants.h"
#include "support/game_fixture.h"
#include "support/random_player.h"

namespace {

bool isFlag(int v) { return v == 0 || v == 1; }

// Returns what is wrong with the state, or an empty string.
std::string inconsistency() {
    for (const Car* c : {&game.leftCar, &game.rightCar})
        if (std::string fault = carFault(*c); !fault.empty()) return fault;
    for (const auto& row : game.callTable)
        for (int v : row)
            if (!isFlag(v)) return "a call flag is not 0 or 1";
    for (int v : game.gemTaken)
        if (!isFlag(v)) return "a gem flag is not 0 or 1";
    for (int v : {game.playerWalkingLeft, game.playerWalkingRight, game.playerInLeftCar, game.playerInRightCar,
                  game.allGemsTaken, game.guardWalkingLeft, game.guardWalkingRight, game.guardInLeftCar,
                  game.guardInRightCar, game.gameActive, game.playAgain})
        if (!isFlag(v)) return "a flag is not 0 or 1";

    const int pf = game.playerFloor;
    if (pf < 0 || pf > 6) return "the player off the floors";
    if (game.playerWalkingLeft && game.playerWalkingRight) return "the player walks both ways";
    if (game.playerInLeftCar && game.playerInRightCar) return "the player in both cars";
    if (game.playerInLeftCar || game.playerInRightCar) {
        const Car& car = game.playerInLeftCar ? game.leftCar : game.rightCar;
        if (game.playerX != (game.playerInLeftCar ? 140 : 500)) return "the rider is not in the car";
        if (car.floor != pf || game.playerY != floorY(pf) + 27) return "the rider's floor is not the car's";
    } else if (game.gameActive == 1) {
        if (game.playerX < 170 || game.playerX > 470 || game.playerX % 2) return "the player off the hallway";
        if (game.playerY != floorY(pf) + 30) return "the player's y is not the floor's";
    }

    const int gf = game.guardFloor;
    if (gf < 0 || gf > 6) return "the guard off the floors";
    if (game.guardInLeftCar && game.guardInRightCar) return "the guard in both cars";
    if (game.guardInLeftCar || game.guardInRightCar) {
        const Car& car = game.guardInLeftCar ? game.leftCar : game.rightCar;
        if (game.guardWalkingLeft || game.guardWalkingRight) return "the guard walks in a car";
        if (game.guardX != (game.guardInLeftCar ? 140 : 500)) return "the guard is not in its car";
        if (car.floor != gf || game.guardY != floorY(gf) + 34) return "the guard's floor is not its car's";
    } else {
        if (game.guardWalkingLeft + game.guardWalkingRight != 1) return "the guard on foot walks no way";
        if (game.guardX < 168 || game.guardX > 472 || game.guardX % 2) return "the guard off its hallway";
        if (game.guardY != floorY(gf) + 37) return "the guard's y is not the floor's";
    }
    return {};
}

// Checks the state at the end of every tick and keeps the first fault.
struct CheckingPlayer : RandomPlayerHost {
    using RandomPlayerHost::RandomPlayerHost;
    std::string fault;
    void tickEnded(int gameNumber, int tick) override {
        RandomPlayerHost::tickEnded(gameNumber, tick);
        if (fault.empty()) fault = inconsistency();
    }
};

class GameSoakTest : public GameTest {};

TEST_F(GameSoakTest, ThousandsOfRandomGamesKeepTheStateConsistent) {
    long games = 0, ticks = 0;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        CheckingPlayer monkey(seed, 300);
        EXPECT_EQ(playWholeRun(monkey), 0) << "seed " << seed;
        EXPECT_EQ(monkey.fault, "") << "seed " << seed;
        EXPECT_GE(monkey.games, 300) << "seed " << seed;
        games += monkey.games;
        ticks += monkey.ticks;
    }
    EXPECT_GE(games, 1200);
    EXPECT_GT(ticks, 100'000);
}

}  // namespace
