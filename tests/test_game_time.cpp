// How long things take in the game's own time: the pauses, and drawing at
// what it cost on a PC of the game's time. The window keeps real time in step
// with it, so these are what a player watches.
#include <vector>

#include "platform/keyboard_buffer.h"
#include "platform/process_end.h"
#include "platform/virtual_clock.h"
#include "screens/game_end.h"
#include "shell/game_loop.h"
#include "support/game_fixture.h"

namespace {

// Notes the game time at which every read begins, answers waiting reads with
// a space, and ends the run at a given read.
struct ClockWatchingHost : HeadlessHost {
    long stopAtRead = 0;
    bool passTheTitle = false;       // a key for the title's first read
    std::vector<int64_t> readAt{0};  // readAt[n]: the game time as read n began
    // Of the ticks of play, the game's own read the only one: not a game's
    // first, not one that ended in a prompt.
    std::vector<int64_t> tickLengths;
    int lastGame = 0;
    long lastTickReads = 0;
    int64_t lastTickEnd = 0;
    void tickEnded(int gameNumber, int) override {
        if (gameNumber == lastGame && readsStarted() == lastTickReads + 1)
            tickLengths.push_back(virtualMicros() - lastTickEnd);
        lastGame = gameNumber;
        lastTickReads = readsStarted();
        lastTickEnd = virtualMicros();
    }
    void beforeRead(long read) override {
        readAt.push_back(virtualMicros());
        if (read == stopAtRead) throw ProcessEnd{0};
        if (read == 1 && passTheTitle) pushKeystroke({' ', 0});
    }
    void awaitKeystroke(long) override { pushKeystroke({'y', 0}); }  // past a prompt too
    double seconds(long fromRead, long toRead) const { return (readAt[toRead] - readAt[fromRead]) / 1e6; }
};

class GameTimeTest : public GameTest {
protected:
    void runUntilRead(long read) {
        clock.stopAtRead = read;
        startPlatform(clock);
        EXPECT_THROW(mainRoutine(), ProcessEnd);
        ASSERT_EQ(clock.readAt.size(), static_cast<size_t>(read + 1));
    }
    ClockWatchingHost clock;
};

// The title's first read comes after the name and the twelve passes that
// make the block letters appear; then every cell of the glow polls once.
constexpr long kCellsPerPass = 124, kGlowPasses = 26;

TEST_F(GameTimeTest, TheBlockLettersFormInAboutASecond) {
    runUntilRead(1);
    const double seconds = clock.seconds(0, 1);
    RecordProperty("seconds", std::to_string(seconds));
    EXPECT_GE(seconds, 0.5);
    EXPECT_LE(seconds, 1.5);
}

TEST_F(GameTimeTest, OneCycleOfTheGlowTakesOneToThreeSeconds) {
    const long cycle = kCellsPerPass * kGlowPasses;
    runUntilRead(2 + 2 * cycle);
    for (long start : {2L, 2 + cycle}) {
        const double seconds = clock.seconds(start, start + cycle);
        RecordProperty("cycleSeconds", std::to_string(seconds));
        EXPECT_GE(seconds, 1.0) << "cycle from read " << start;
        EXPECT_LE(seconds, 3.0) << "cycle from read " << start;
    }
}

TEST_F(GameTimeTest, ATickIsItsFourPausesAndALittleDrawing) {
    // Reads 1 and 2 are the title and the instructions; then one read a tick.
    clock.passTheTitle = true;
    runUntilRead(3 + 2000);
    ASSERT_GE(clock.tickLengths.size(), 1000u);
    int64_t sum = 0;
    for (const int64_t t : clock.tickLengths) {
        EXPECT_GE(t, 40'000);
        EXPECT_LE(t, 50'000) << "drawing a tick's steps costs a few milliseconds at most";
        sum += t;
    }
    const double mean = double(sum) / double(clock.tickLengths.size()) / 1e6;
    RecordProperty("meanTick", std::to_string(mean));
    EXPECT_LE(mean, 0.044);
}

TEST_F(GameTimeTest, TheCheerFlickersThroughItsColoursAtAWatchableRate) {
    startPlatform(clock);
    game.gameActive = 1;
    game.playerFloor = 6;
    clock.stopAtRead = 40;
    EXPECT_THROW(winSequence(), ProcessEnd);
    // One read for each round of the two poses in seven colours each.
    const double round = clock.seconds(20, 40) / 20;
    const double perColour = round / 14;
    RecordProperty("round", std::to_string(round));
    RecordProperty("perColour", std::to_string(perColour));
    EXPECT_GE(round, 0.005);
    EXPECT_LE(round, 0.1);
}

}  // namespace
