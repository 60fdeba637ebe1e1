// How a game ends: the lose prompt, the win walk-out and cheer, the credits
// panel and the farewell.
#include <cstring>

#include "scene/geometry.h"
#include "screens/game_end.h"
#include "services/graphics.h"
#include "support/play_fixture.h"
#include "support/run_end.h"

namespace {

// Adds pixel counting in text cells to the play fixture. The counts are compared with low
// minimums, so they show that lettering of a colour is in place, not which letters it forms.
class GameEndTest : public PlayTest {
protected:
    // Text pixels of a colour in a run of character cells.
    static int textPixels(int row, int column, int cells, int colour) {
        // A cell is 8 pixels wide and 14 high, and both bounds are inclusive. Row 11, column 35,
        // 10 cells gives x 280 to 359 and y 154 to 167.
        return countColour(8 * column, 8 * (column + cells) - 1, 14 * row, 14 * row + 13, colour);
    }
};

TEST_F(GameEndTest, EscOpensTheLosePromptWhichWaitsForYOrN) {
    // One answer goes to each read that waits, in this order. Only the final lower-case y may
    // close the prompt, so a leftover answer would mean that it closed too early.
    host.answers = {charKey('Y'), charKey('x'), kLeftKey, charKey('y')};
    tickWith(charKey(27));
    EXPECT_EQ(game.gameActive, 0);
    EXPECT_EQ(game.playAgain, 1);
    EXPECT_TRUE(host.answers.empty()) << "\"Y\" and other keys are ignored";
    // The box: grey frame, red band, grey field with red text.
    EXPECT_EQ(pixelAt(231, 131), Colour::lightGrey);
    EXPECT_EQ(pixelAt(240, 140), Colour::red);
    EXPECT_EQ(pixelAt(250, 150), Colour::lightGrey);
    EXPECT_GT(textPixels(11, 35, 10, 4), 20) << "YOU LOSE!!";
    EXPECT_GT(textPixels(12, 35, 10, 4), 20) << "try again?";
    EXPECT_GT(textPixels(13, 38, 3, 4), 5) << "y/n";
    EXPECT_EQ(pixelAt(320, 49), Colour::lightGrey) << "the building stays around the box";
}

// Once gameActive is 0, both end screens must return without drawing. No answer is queued for the
// later calls, because they should not ask for one.
TEST_F(GameEndTest, ASecondPromptAfterYesShowsNothing) {
    host.answers = {charKey('y')};
    losePrompt();
    EXPECT_EQ(game.gameActive, 0);
    const auto before = softwareScreen();
    losePrompt();
    winSequence();
    EXPECT_EQ(0, std::memcmp(before.pixel, softwareScreen().pixel, sizeof before.pixel));
}

// Unlike the plain prompt, which leaves the building visible, the credits replace the whole
// screen. The second ! must leave the prompt waiting as well.
TEST_F(GameEndTest, BangShowsTheCreditsAndThePromptGoesOnWaiting) {
    host.answers = {charKey('!'), charKey('!'), charKey('y')};
    losePrompt();
    EXPECT_EQ(game.gameActive, 0);
    EXPECT_EQ(pixelAt(240, 140), Colour::black) << "the box is gone";
    EXPECT_EQ(pixelAt(320, 49), Colour::black) << "the screen was cleared";
    EXPECT_GT(textPixels(1, 5, 56, 11), 100) << "the top line";
    for (int row = 10; row <= 12; ++row) EXPECT_GT(textPixels(row, 25, 12, 14), 20) << "row " << row;
    // Here the panel begins at row 10. Row 20 is where the farewell test places it, so it must be
    // empty.
    EXPECT_EQ(textPixels(20, 25, 22, 14), 0);
}

TEST_F(GameEndTest, NoShowsTheCreditsAndTheFarewellAndEndsOnTheNextKey) {
    // The prompt takes the n and the farewell takes the q.
    host.answers = {charKey('n'), charKey('q')};
    pushKeystroke(charKey('z'));  // typed early: waits in the buffer through the prompt
    // 'z' answers the prompt first and is ignored; 'n' ends the run.
    EXPECT_EQ(endStatus(losePrompt), 0);
    EXPECT_TRUE(host.answers.empty()) << "the farewell took one more key";
    EXPECT_EQ(getMode(), kDesktopMode) << "the start mode is back";
}

TEST_F(GameEndTest, TheFarewellDropsKeysTypedBeforeIt) {
    // The panel is drawn first because the farewell adds its text around it and must leave rows 20
    // to 22 standing.
    creditsPanel(20);
    for (char c : {'a', 'b', 'c'}) pushKeystroke(charKey(c));
    // If one of the three buffered keys ended the farewell, this k would remain in the queue.
    host.answers = {charKey('k')};
    EXPECT_EQ(endStatus(farewellScreen), 0);
    EXPECT_TRUE(host.answers.empty());
    // textPixels reads the software screen, so the picture kept while the farewell waited is
    // copied back into it.
    std::memcpy(softwareScreen().pixel, host.seenAtWait.data(), host.seenAtWait.size());  // before the mode switch
    EXPECT_GT(textPixels(2, 5, 15, 11), 40) << "KELVORA ver 1.2";
    EXPECT_GT(textPixels(14, 20, 18, 10), 40) << "- Escalator Digest";
    for (int row = 20; row <= 22; ++row) EXPECT_GT(textPixels(row, 25, 12, 14), 20) << "the panel stays, row " << row;
}

class WinTest : public GameEndTest {
protected:
    // No gem is collected in play here, so the seven flags and their summary are set together.
    // White is the colour that the later pixel checks look for.
    void SetUp() override {
        GameEndTest::SetUp();
        for (auto& taken : game.gemTaken) taken = 1;
        game.allGemsTaken = 1;
        game.playerColor = 15;
        standAt(6, 170);
    }
};

TEST_F(WinTest, LeftAtTheHallwayEndWalksOutAndCheersUntilYes) {
    // The tick reads the left arrow itself; the other three keys are left for the cheer, which
    // must ignore ! and the up arrow.
    for (Keystroke k : {kLeftKey, charKey('!'), kUpKey, charKey('y')}) pushKeystroke(k);
    const int pausesBefore = host.pauses;
    tick();
    // The tick's own four pauses, and one after each of the 35 steps out.
    EXPECT_EQ(host.pauses - pausesBefore, 4 + 35);
    EXPECT_EQ(game.playerX, 40);
    EXPECT_EQ(game.playerY, 330);
    EXPECT_EQ(game.gameActive, 0);
    EXPECT_EQ(game.playAgain, 1);
    EXPECT_EQ(waitingKeystrokes(), 0) << "the cheer read every key up to the y";
    EXPECT_EQ(pixelAt(240, 140), Colour::blue) << "the blue band";
    EXPECT_GT(textPixels(11, 35, 10, 1), 20) << "YOU WIN!!!";
    // The figure started at x 170, so its columns 164 to 176 fall inside this area.
    EXPECT_EQ(countColour(100, 180, 328, 347, Colour::white), 0) << "nothing left of the figure at the shaft";
    // The last cheer: pose 2 in white over the others.
    EXPECT_EQ(pixelAt(36, 328), Colour::white);
    EXPECT_EQ(pixelAt(44, 328), Colour::white);
}

TEST_F(WinTest, TheLeftCarOpenAtTheBottomIsAWayOutToo) {
    // Replaces the hallway position from the set-up: the player now stands in the open car, at y
    // 327 instead of on the hallway floor.
    game.leftCar = Car{.floor = 6, .step = 30, .doorsOpen = 1, .ready = 1, .headingUp = 1};
    game.playerInLeftCar = 1;
    game.playerX = 140;
    game.playerY = 327;
    for (Keystroke k : {kLeftKey, charKey('y')}) pushKeystroke(k);
    tick();
    EXPECT_EQ(game.playerX, 40);
    EXPECT_EQ(game.gameActive, 0);
}

TEST_F(WinTest, WithoutAllTheGemsTheExitIsJustAWall) {
    // The flag and the summary change together to keep the state consistent.
    game.gemTaken[3] = 0;
    game.allGemsTaken = 0;
    tickWith(kLeftKey);
    EXPECT_EQ(game.playerX, 170);
    EXPECT_EQ(game.gameActive, 1);
}

TEST_F(WinTest, YesAfterAWinStartsAFreshGame) {
    // Any colour but 15 will do: it makes the later check prove a reset, not a value left from the
    // set-up.
    game.playerColor = 15 - 1;
    for (Keystroke k : {kLeftKey, charKey('y')}) pushKeystroke(k);
    tick();
    ASSERT_EQ(game.gameActive, 0);
    // setUpGame shows the instructions, which wait for a key.
    host.answers = {charKey(' ')};  // the instructions
    setUpGame();
    EXPECT_EQ(game.allGemsTaken, 0);
    EXPECT_EQ(game.playerColor, 15);
    for (int f = 0; f < 7; ++f) {
        EXPECT_EQ(game.gemTaken[f], 0);
        // Each gem fills 25 of the 49 pixels in its 7 x 7 square, so the count shows that it was
        // redrawn in its floor's colour.
        EXPECT_EQ(countColour(257, 263, floorY(f) + 21, floorY(f) + 27, gemColour(f)), 25);
    }
}

}  // namespace
