// The instructions screen: its text, its pictures in the gaps, and the key
// that starts the game.
#include <cstring>
#include <vector>

#include "screens/title_and_instructions.h"
#include "services/graphics.h"
#include "support/play_fixture.h"

namespace {

// These tests run the instructions screen against a scripted host and read the result straight
// from the shared software screen. A key reaches the screen either from the keystroke queue or
// from the host's list of answers, and the tests then count colours in chosen text cells, compare
// the picture with a text-only redraw, or check which key was recorded in the game state. Text
// cells are 8 pixels wide and 14 high throughout.
class InstructionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = GameState{};
        startPlatform(host);
        checkVideo();
    }
    // The screen with the text alone, as the screen writes it.
    static std::vector<uint8_t> textAlone() {
        // This overwrites the one shared screen, so a caller that still needs the picture on it
        // must copy it first.
        std::memset(softwareScreen().pixel, 0, sizeof softwareScreen().pixel);
        setColour(Colour::lightCyan);
        for (int i = 0; i < kInstructionLineCount; ++i) {
            setTextCursor(static_cast<int16_t>(2 + 3 * i), 2);
            writeText(kInstructionLines[i].data(), static_cast<int16_t>(kInstructionLines[i].size()));
        }
        setColour(Colour::lightRed);
        setTextCursor(23, 23);
        writeText("Press any key now to continue.", 30);
        const auto& px = softwareScreen().pixel;
        return {&px[0][0], &px[0][0] + sizeof px};
    }
    AnsweringHost host;
};

TEST_F(InstructionsTest, TheLinesStandInTheirCellsInCyanAndThePromptInRed) {
    host.answers = {{' ', 0}};
    instructionsScreen();
    const char* expected[] = {"    YOU      want OUT.         But, first, you must pick up all seven",
                              "which is patrolling the building.  Press the ESCape key to exit the game."};
    EXPECT_EQ(kInstructionLines[0], expected[0]);
    EXPECT_EQ(kInstructionLines[6], expected[1]);
    // Starting in column 2, 76 characters end in column 77, which is the last column of the robot
    // guard's gap on row 17.
    EXPECT_EQ(kInstructionLines[5].size(), 76u);
    for (int i = 0; i < kInstructionLineCount; ++i) {
        const int row = 2 + 3 * i;
        for (size_t c = 0; c < kInstructionLines[i].size(); ++c) {
            const int x = 8 * (2 + int(c)), y = 14 * row;
            const bool letter = kInstructionLines[i][c] != ' ' && kInstructionLines[i][c] != '.' &&
                                kInstructionLines[i][c] != ',' && kInstructionLines[i][c] != '-';
            if (letter) {
                EXPECT_GT(countColour(x, x + 7, y, y + 13, Colour::lightCyan), 0)
                    << "row " << row << " column " << 2 + c;
            }
        }
    }
    // Row 23, column 23 starts at x 184, y 322, and the prompt is 30 cells wide.
    EXPECT_GT(countColour(184, 184 + 8 * 30 - 1, 322, 335, Colour::lightRed), 100);
    EXPECT_EQ(countColour(0, 639, 322, 335, Colour::lightCyan), 0);
}

struct Gap {
    const char* picture;
    // These are text cells, with both columns inclusive; row is that of the text line holding the
    // gap.
    int row, firstColumn, lastColumn;
};
// Each picture stays within its gap's columns and between the rows of text
// above and below it.
const Gap kGaps[] = {
    {"the player standing", 2, 9, 14}, {"the EXIT sign", 2, 24, 32},    {"a gem", 5, 6, 11},
    {"walking left", 8, 31, 36},       {"walking right", 8, 46, 51},    {"the elevator doors", 11, 19, 29},
    {"the call panel", 14, 39, 44},    {"the robot guard", 17, 71, 77},
};

TEST_F(InstructionsTest, EveryPictureLiesInItsGapAndTouchesNoLetter) {
    host.answers = {{' ', 0}};
    instructionsScreen();
    const auto& px = softwareScreen().pixel;
    // The copy has to be taken before textAlone() clears and redraws the same screen.
    const std::vector<uint8_t> full(&px[0][0], &px[0][0] + sizeof px);
    const std::vector<uint8_t> text = textAlone();
    std::vector<int> inGap(std::size(kGaps), 0);
    int stray = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const size_t i = size_t(y) * kScreenWidth + x;
            // Just the lit pixels of a letter are protected here; the black part of its cell goes
            // on to the gap check below.
            if (text[i] != 0) {
                EXPECT_EQ(full[i], text[i]) << "a picture paints over a letter at " << x << "," << y;
                continue;
            }
            if (full[i] == 0) continue;
            bool placed = false;
            for (size_t g = 0; g < std::size(kGaps); ++g) {
                const Gap& gap = kGaps[g];
                // The gem's gap, row 5 and columns 6 to 11, covers x 48 to 95 and y 56 to 97: its
                // own row and one on either side.
                if (x >= 8 * gap.firstColumn && x <= 8 * gap.lastColumn + 7 && y >= 14 * (gap.row - 1) &&
                    y < 14 * (gap.row + 2)) {
                    ++inGap[g];
                    placed = true;
                }
            }
            stray += !placed;
        }
    EXPECT_EQ(stray, 0) << "picture pixels outside every gap";
    // A screen without pictures would have no stray pixels either, so each gap must also hold
    // some.
    for (size_t g = 0; g < std::size(kGaps); ++g) EXPECT_GT(inGap[g], 10) << kGaps[g].picture;
}

TEST_F(InstructionsTest, AnyKeyLeavesAndIsConsumed) {
    for (Keystroke k : {Keystroke{0, kScanLeft}, Keystroke{27, 0}, Keystroke{'7', 0}}) {
        // The framework runs SetUp() once per test, so it is repeated here to give each key a
        // fresh game state and platform.
        SetUp();
        pushKeystroke(k);
        instructionsScreen();
        EXPECT_EQ(waitingKeystrokes(), 0);
        EXPECT_EQ(game.keyChar, k.charCode);
        EXPECT_EQ(game.keyScan, k.scanCode);
    }
}

TEST_F(InstructionsTest, BangShowsTheCreditsAndTheNextKeyStartsTheGame) {
    pushKeystroke({'!', 0});
    pushKeystroke({'a', 0});  // typed before the panel is up: dropped
    host.answers = {{'b', 0}};
    instructionsScreen();
    // Had the early 'a' been accepted, 'b' would still be in the list.
    EXPECT_TRUE(host.answers.empty()) << "it waited for one more key after the panel";
    EXPECT_EQ(waitingKeystrokes(), 0);
    for (int row = 10; row <= 12; ++row)
        EXPECT_GT(countColour(200, 200 + 8 * 12 - 1, 14 * row, 14 * row + 13, Colour::yellow), 20) << "row " << row;
    EXPECT_GT(countColour(40, 40 + 8 * 56 - 1, 14, 27, Colour::lightCyan), 100) << "the top line";
    // Row 2 is where the first instruction line stood.
    EXPECT_EQ(countColour(0, 639, 28, 41, Colour::lightCyan), 0) << "the instructions were cleared";
}

}  // namespace
