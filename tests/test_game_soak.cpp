// Whole runs with random keys: many games, each ending by capture, ESC or a
// win, with the game state consistent at the end of every tick.
#include "services/process_end.h"
#include "shell/game_loop.h"
#include "support/game_fixture.h"
#include "support/monkey_host.h"
#include "support/run_end.h"

namespace {

class GameSoakTest : public GameTest {};

TEST_F(GameSoakTest, ThousandsOfRandomGamesKeepTheStateConsistent) {
    long games = 0, ticks = 0;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        MonkeyHost monkey(seed, 300);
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
