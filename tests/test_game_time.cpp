// How long things take in the game's own time: the pauses, and drawing at
// what it cost on a PC of the game's time. The window keeps real time in step
// with it, so these are what a player watches.
#include <vector>

#include "scene/building.h"
#include "screens/game_end.h"
#include "services/clock_state.h"
#include "services/graphics.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"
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

// Each kind of drawing at what the card spent on it: a screen cleared a
// byte at a time, a line a pixel at a time, text a character cell at a time.
TEST_F(GameTimeTest, DrawingCostsWhatTheCardSpentOnIt) {
    startPlatform(clock);
    const auto millis = [](auto draw) {
        const int64_t before = virtualNanos();
        draw();
        return double(virtualNanos() - before) / 1e6;
    };
    const double clear = millis([] { clearScreen(); });
    RecordProperty("clearMillis", std::to_string(clear));
    EXPECT_GE(clear, 10.0);
    EXPECT_LE(clear, 50.0);
    // A fill of the same bytes costs the same whatever it covers of the edge bytes' pixels...
    EXPECT_EQ(millis([] { fillRect(9, 22, 0, 9); }), millis([] { fillRect(15, 16, 0, 9); }));
    // ...and eight times the width costs less than eight times as much.
    EXPECT_LT(millis([] { fillRect(0, 639, 0, 9); }), 8 * millis([] { fillRect(0, 79, 0, 9); }));
    // A line costs by its pixels: a long one more than a short one.
    const double shortLine = millis([] { drawLine(0, 0, 10, 0); }), longLine = millis([] { drawLine(0, 0, 400, 0); });
    EXPECT_NEAR(longLine - shortLine, 390 * 0.002, 1e-9);
    // Text by its cells, whatever their letters.
    setTextCursor(0, 0);
    EXPECT_EQ(millis([] { writeText("iiii", 4); }), millis([] { writeText("WWWW", 4); }));
}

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
    EXPECT_GE(mean, 0.041);
    EXPECT_LE(mean, 0.043);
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

// A 60 Hz screen shows what is drawn at each refresh: the cheer, drawn flat
// out, must put both of its poses on the screen at refreshes, not only one.
struct RefreshWatchingHost : ClockWatchingHost {
    static constexpr int64_t kRefreshMicros = 16667;
    int poseOne = 0, poseTwo = 0;
    void armNext() { setTimeAlarm((virtualMicros() / kRefreshMicros + 1) * kRefreshMicros); }
    void timeReached(int64_t) override {
        // The left hand is at (-6, -2) from the head in the first pose, at (-4, -2) in the second.
        const int x = game.playerX, y = game.playerY - 2;
        poseOne += pixelAt(x - 6, y) != 0;
        poseTwo += pixelAt(x - 4, y) != 0;
        armNext();
    }
};

TEST_F(GameTimeTest, BothPosesOfTheCheerReachA60HzScreen) {
    RefreshWatchingHost watcher;
    startPlatform(watcher);
    game.gameActive = 1;
    game.playerFloor = 6;
    watcher.stopAtRead = 200;
    watcher.armNext();
    EXPECT_THROW(winSequence(), ProcessEnd);
    const int refreshes = watcher.poseOne + watcher.poseTwo;
    RecordProperty("poseOne", std::to_string(watcher.poseOne));
    RecordProperty("poseTwo", std::to_string(watcher.poseTwo));
    ASSERT_GE(refreshes, 50);
    EXPECT_GE(watcher.poseOne, refreshes / 4);
    EXPECT_GE(watcher.poseTwo, refreshes / 4);
}

}  // namespace
