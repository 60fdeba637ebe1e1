// The title screen: its block letters, the random numbers it draws and the
// keys that end it.
#include <map>

#include "player/player.h"
#include "screens/title_and_instructions.h"
#include "services/graphics.h"
#include "services/keyboard_state.h"
#include "services/random.h"
#include "services/random_state.h"
#include "shell/display_check.h"
#include "support/game_fixture.h"
#include "support/typing_host.h"

namespace {

class TitleTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        startPlatform(typing);
        checkVideo();
    }
    TypingHost typing;
};

TEST_F(TitleTest, EveryCellOfThePulseDrawsOneRandomNumber) {
    // A key at read 1 comes before the pulse; one at read 2 + n after n cells of it.
    for (long n : {0L, 1L, 5L, 124L, 300L, 26L * 124 + 7}) {
        startPlatform(typing);
        typing.typed = {{n == 0 ? 1 : 2 + n, {'k', 0}}};
        checkVideo();
        titleScreen();
        EXPECT_EQ(randomNumbersDrawn(), 1488 + n) << n;
        EXPECT_EQ(game.keyChar, 'k');
        EXPECT_EQ(waitingKeystrokes(), 0) << "the key is consumed";
        // The first game's start floor follows from those numbers.
        placePlayer();
        resetRandom();
        for (long i = 0; i < 1488 + n; ++i) randomNumber();
        EXPECT_EQ(game.playerFloor, randomNumber() % 7) << n;
    }
}

TEST_F(TitleTest, KeysWithoutACharacterDoNotEndIt) {
    typing.typed = {{1, {0, kScanLeft}}, {5, {0, kScanUp}}, {6, {0, kScanDown}}, {10, {'!', 0}}};
    titleScreen();
    EXPECT_EQ(readsStarted(), 10);
    EXPECT_EQ(randomNumbersDrawn(), 1488 + 8);
    EXPECT_EQ(game.keyChar, '!');
}

TEST_F(TitleTest, AKeyTypedDuringTheMaterialisingEndsItAfterTheVersionLine) {
    pushKeystroke({' ', 0});  // already waiting when the letters appear
    titleScreen();
    EXPECT_EQ(readsStarted(), 1);
    EXPECT_EQ(randomNumbersDrawn(), 1488);
    // The strokes are solid red, the version line is there, nothing glows.
    for (const TitleStroke& s : kTitleStrokes)
        EXPECT_EQ(countColour(s.xmin, s.xmax, s.ymin, s.ymax, Colour::red), area(s.xmin, s.xmax, s.ymin, s.ymax));
    EXPECT_EQ(countColour(220, 609, 150, 299, Colour::lightRed), 0);
    EXPECT_GT(countColour(20, 200, 325, 339, Colour::yellow), 50) << "the yellow version line";
    EXPECT_GT(countColour(0, 80, 9, 289, Colour::lightCyan), 100) << "the large letters";
    EXPECT_GT(countColour(80, 360, 9, 79, Colour::lightCyan), 100) << "the medium letters along the top";
    EXPECT_GT(countColour(365, 420, 104, 124, Colour::lightGreen), 10) << "the small green part";
}

TEST_F(TitleTest, AKeyInThePulseLeavesTheLettersHalfGlowing) {
    typing.typed = {{2 + 124 * 10 + 60, {'q', 0}}};  // mid-way through a pass of the brightest run
    titleScreen();
    const int red = countColour(220, 609, 150, 299, Colour::red),
              lightRed = countColour(220, 609, 150, 299, Colour::lightRed);
    EXPECT_GT(red, 0);
    EXPECT_GT(lightRed, 0);
}

TEST(TitleCells, FollowTheGridOfTheBlockLetters) {
    ASSERT_EQ(titleCells.xmin.size(), 124u);
    for (int i = 0; i < kTitleCellCount; ++i) {
        const int x0 = titleCells.xmin[i], x1 = titleCells.xmax[i], y0 = titleCells.ymin[i], y1 = titleCells.ymax[i];
        EXPECT_EQ(x1, x0 + 19) << i;
        EXPECT_EQ(y1, y0 + 14) << i;
        EXPECT_EQ((y0 - 150) % 15, 0) << i;
        EXPECT_TRUE(y0 >= 150 && y1 <= 299) << i;
        EXPECT_EQ((x0 - 220) % 10, 0) << i;
        EXPECT_TRUE(x0 >= 220 && x1 <= 609) << i;
        if (i > 0) {
            const int px = titleCells.xmin[i - 1], py = titleCells.ymin[i - 1];
            // Row by row from the top, left to right, each clear of the one before.
            EXPECT_TRUE(y0 > py || (y0 == py && x0 >= px + 20)) << "cell " << i << " out of order or overlapping";
        }
    }
}

TEST_F(TitleTest, TheCellsLieOnTheStrokesAndCoverThem) {
    setColour(Colour::red);
    for (const TitleStroke& s : kTitleStrokes) fillRect(s.xmin, s.xmax, s.ymin, s.ymax);
    const int strokePixels = countColour(0, 639, 0, 349, Colour::red);
    int cellPixels = 0;
    for (int i = 0; i < kTitleCellCount; ++i) {
        const int x0 = titleCells.xmin[i], x1 = titleCells.xmax[i], y0 = titleCells.ymin[i], y1 = titleCells.ymax[i];
        EXPECT_EQ(countColour(x0, x1, y0, y1, Colour::red), area(x0, x1, y0, y1)) << "cell " << i << " off the strokes";
        cellPixels += area(x0, x1, y0, y1);
    }
    EXPECT_GE(cellPixels * 100, strokePixels * 95) << "the cells cover nearly all of the strokes";
}

}  // namespace
