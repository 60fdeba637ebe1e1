// The set-up of a game, the tick and the main routine.
#include <deque>
#include <map>
#include <vector>

#include "services/clock_state.h"
#include "services/graphics.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"
#include "shell/game_loop.h"
#include "support/game_fixture.h"
#include "support/keys.h"
#include "support/run_end.h"
#include "support/typing_host.h"

namespace {

// Answers the title and the instructions with a key, ends the run just
// before a given read and notes when things happened.
struct WatchingHost : HeadlessHost {
    long stopAtRead = 0;
    std::vector<int64_t> readTimes;
    std::vector<int> pausesBeforeRead;
    int pauses = 0;
    std::vector<std::pair<int, int>> ticks;
    std::vector<int16_t> modes;
    void beforeRead(long read) override {
        if (read == stopAtRead) throw ProcessEnd{0};
        if (read <= 2) pushKeystroke({' ', 0});
        readTimes.push_back(virtualMicros());
        pausesBeforeRead.push_back(pauses);
    }
    void waitUntil(int64_t) override { ++pauses; }
    void tickEnded(int g, int t) override { ticks.emplace_back(g, t); }
    void modeChanged(int16_t mode) override { modes.push_back(mode); }
};

class GameLoopTest : public GameTest {};

TEST_F(GameLoopTest, SetUpWritesTheResetValuesAndLeavesTheCarriedOnes) {
    // A game that ended in the middle of everything.
    for (Car* car : {&game.leftCar, &game.rightCar})
        *car = Car{.floor = 3, .step = 40, .movingUp = 1, .ready = 0, .headingUp = 0, .headingDown = 1};
    game.callTable[4][upCall] = 1;
    game.lowestUpCall = game.highestDownCall = 4;
    game.scanFloor = 5;
    game.playerWalkingLeft = game.playerInRightCar = 1;
    game.playerColor = 12;
    for (auto& taken : game.gemTaken) taken = 1;
    game.allGemsTaken = 1;
    game.guardWalkingLeft = 0;
    game.guardWalkingRight = game.guardInLeftCar = 1;
    game.guardLeftTurnX = 170;
    game.guardRightTurnX = 355;
    game.guardLampColor = 8;
    game.guardBlinkCount = 7;
    game.gameActive = 0;
    game.keyChar = 'y';
    game.keyScan = 0;
    game.savedVideoMode = 3;

    pushKeystroke({' ', 0});  // for the instructions
    setUpGame();

    const Car leftStart{.floor = 0, .headingUp = 1}, rightStart{.floor = 6, .headingDown = 1};
    for (auto [car, start] : {std::pair{&game.leftCar, leftStart}, {&game.rightCar, rightStart}}) {
        EXPECT_EQ(car->floor, start.floor);
        EXPECT_EQ(car->step, 1);
        EXPECT_EQ(car->movingUp + car->movingDown + car->doorsOpen + car->doorsClosing, 0);
        EXPECT_EQ(car->ready, 1);
        EXPECT_EQ(car->headingUp, start.headingUp);
        EXPECT_EQ(car->headingDown, start.headingDown);
    }
    EXPECT_EQ(game.callTable[4][upCall], 0);
    EXPECT_EQ(game.lowestUpCall, 0);
    EXPECT_EQ(game.highestDownCall, 0);
    EXPECT_EQ(game.playerWalkingLeft + game.playerWalkingRight + game.playerInLeftCar + game.playerInRightCar, 0);
    EXPECT_EQ(game.playerColor, 15);
    for (auto taken : game.gemTaken) EXPECT_EQ(taken, 0);
    EXPECT_EQ(game.allGemsTaken, 0);
    EXPECT_EQ(game.guardWalkingLeft, 1);
    EXPECT_EQ(game.guardWalkingRight + game.guardInLeftCar + game.guardInRightCar, 0);
    EXPECT_EQ(game.guardLeftTurnX, 201);
    EXPECT_EQ(game.guardLampColor, 10);
    EXPECT_EQ(game.guardBlinkCount, 1);
    EXPECT_EQ(game.gameActive, 1);
    // Carried over from the game before.
    EXPECT_EQ(game.guardRightTurnX, 355);
    EXPECT_EQ(game.scanFloor, 5);
    EXPECT_EQ(game.keyChar, ' ') << "the instructions' key";
    EXPECT_EQ(game.savedVideoMode, 3);
    EXPECT_EQ(game.playAgain, 1);
}

TEST_F(GameLoopTest, SetUpEndsWithTheWholeBuildingOnABlackScreen) {
    setColour(Colour::red);
    fillRect(0, 639, 0, 349);
    pushKeystroke({' ', 0});
    setUpGame();
    EXPECT_EQ(pixelAt(0, 0), Colour::black);
    EXPECT_EQ(pixelAt(320, 49), Colour::lightGrey);   // a floor line
    EXPECT_EQ(pixelAt(119, 20), Colour::lightCyan);   // the left car at the top
    EXPECT_EQ(pixelAt(521, 320), Colour::lightCyan);  // the right car at the bottom
    EXPECT_EQ(pixelAt(260, 324), Colour::white);      // the bottom floor's gem
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::red), 0);
}

TEST_F(GameLoopTest, EachTickReadsOnceAfterThreePausesOfTenMilliseconds) {
    WatchingHost watching;
    watching.stopAtRead = 8;  // the title takes read 1, the instructions read 2
    startPlatform(watching);
    EXPECT_THROW(mainRoutine(), ProcessEnd);

    EXPECT_EQ(watching.modes, (std::vector<int16_t>{kGraphicsMode}));
    ASSERT_EQ(watching.readTimes.size(), 7u);
    EXPECT_EQ(watching.pausesBeforeRead[0], 0);
    EXPECT_EQ(watching.pausesBeforeRead[1], 0);
    for (size_t k = 2; k < 7; ++k) {
        EXPECT_EQ(watching.pausesBeforeRead[k], 3 + 4 * int(k - 2)) << "read " << k + 1;
        if (k > 2) {
            EXPECT_GE(watching.readTimes[k] - watching.readTimes[k - 1], 40'000) << "read " << k + 1;
        }
    }
    EXPECT_EQ(watching.ticks, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}));
}

// Someone at the keyboard, and the ticks the game ended, game by game.
struct TickCountingHost : TypingHost {
    using TypingHost::TypingHost;
    std::vector<std::pair<int, int>> ticks;
    void tickEnded(int g, int t) override { ticks.emplace_back(g, t); }
};

// The ticks run while the game is active: a "y" at the lose prompt ends the
// tick it came in and the game with it, the next game counts from tick 1, and
// an "n" ends the run inside its tick, so that tick never ends.
TEST_F(GameLoopTest, TicksRunUntilTheGameEndsAndEachGameCountsFromOne) {
    const Keystroke esc = charKey(kKeyEsc), space = charKey(' ');
    const struct {
        const char* what;
        std::multimap<long, Keystroke> typed;
        std::deque<Keystroke> answers;
        long closeAt;
        std::vector<std::pair<int, int>> ticks;
    } cases[] = {
        {"no key: ticks until the window closes", {{1, space}, {2, space}}, {}, 6, {{1, 1}, {1, 2}, {1, 3}}},
        {"Esc in tick 2, then y",
         {{1, space}, {2, space}, {4, esc}, {6, space}},
         {charKey('y')},
         9,
         {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {"Esc in tick 1, then n", {{1, space}, {2, space}, {3, esc}}, {charKey('n'), space}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TickCountingHost keyboard(c.typed, c.answers, c.closeAt);
        EXPECT_EQ(playWholeRun(keyboard), 0);
        EXPECT_EQ(keyboard.ticks, c.ticks);
    }
}

}  // namespace
