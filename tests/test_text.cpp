// Text on the character grid: where the letters land, what they paint and
// what they leave alone, and how the cursor moves.
#include <bit>
#include <cstring>
#include <set>
#include <vector>

#include "services/fonts.h"
#include "services/graphics.h"
#include "services/graphics_state.h"
#include "support/game_fixture.h"

namespace {

class TextTest : public GameTest {};

int inkRows(char c, int from, int to) {
    int n = 0;
    for (int r = from; r <= to; ++r) n += kTextFont[c - kFirstFontCode][r] != 0;
    return n;
}

int inkBits(char c) {
    int n = 0;
    for (uint8_t row : kTextFont[c - kFirstFontCode]) n += std::popcount(row);
    return n;
}

// Copies the screen so that two ways of writing can be compared.
struct Snapshot {
    uint8_t pixel[kScreenHeight][kScreenWidth];
    Snapshot() { std::memcpy(pixel, softwareScreen().pixel, sizeof pixel); }
    bool operator==(const Snapshot& o) const { return std::memcmp(pixel, o.pixel, sizeof pixel) == 0; }
};

TEST_F(TextTest, LettersOverABoxLeaveTheBoxShowingBetweenTheStrokes) {
    setColour(Colour::blue);
    fillRect(0, 100, 0, 30);
    setColour(Colour::yellow);
    setTextCursor(1, 2);
    writeText("HI", 2);

    // The H sits in the cell whose top-left pixel is (16, 14): stems in its
    // two leftmost and two rightmost columns but one, the bar on its row 6.
    struct Pixel {
        int x, y, colour;
    };
    const Pixel pixels[] = {
        {16, 16, 14}, {17, 25, 14}, {21, 16, 14}, {22, 25, 14},  // the stems, top and bottom
        {19, 20, 14},                                            // the bar
        {19, 18, 1},  {19, 23, 1},                               // inside the H, above and below the bar
        {23, 20, 1},                                             // the column between H and I
        {16, 14, 1},  {16, 15, 1},  {16, 26, 1},  {16, 27, 1},   // rows above and below the letter
        {27, 16, 14}, {28, 20, 14}, {24, 20, 1},                 // the I's serif and stem, and beside it
    };
    for (const Pixel& p : pixels) EXPECT_EQ(pixelAt(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Every pixel of the box is still blue or now yellow, yellow only where the letters have ink.
    EXPECT_EQ(countColour(0, 100, 0, 30, Colour::yellow), inkBits('H') + inkBits('I'));
    EXPECT_EQ(countColour(16, 23, 14, 27, Colour::yellow), inkBits('H'));
    EXPECT_EQ(countColour(0, 100, 0, 30, Colour::blue) + countColour(0, 100, 0, 30, Colour::yellow),
              area(0, 100, 0, 30));
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::black), kScreenWidth * kScreenHeight - area(0, 100, 0, 30));
}

TEST_F(TextTest, CellsStartAtEightTimesTheColumnAndFourteenTimesTheRow) {
    struct Cell {
        int16_t row, column;
    };
    const Cell cells[] = {{0, 0}, {1, 2}, {12, 40}, {24, 79}};
    for (const Cell& c : cells) {
        startPlatform(host);
        setColour(Colour::white);
        setTextCursor(c.row, c.column);
        writeText("H", 1);
        const int left = 8 * c.column, top = 14 * c.row;
        EXPECT_EQ(countColour(left, left + 7, top, top + 13, Colour::white), inkBits('H')) << c.row << "," << c.column;
        EXPECT_EQ(countColour(0, 639, 0, 349, Colour::white), inkBits('H')) << c.row << "," << c.column;
        EXPECT_EQ(pixelAt(left, top + 2), Colour::white);       // top of the left stem
        EXPECT_EQ(pixelAt(left + 6, top + 11), Colour::white);  // foot of the right stem
    }
}

TEST_F(TextTest, TheCursorAdvancesOneCellPerCharacterAcrossCalls) {
    setColour(Colour::lightCyan);
    setTextCursor(5, 10);
    writeText("AB", 2);
    writeText("CD", 2);
    EXPECT_EQ(graphicsState().textRow, 5);
    EXPECT_EQ(graphicsState().textColumn, 14);
    const Snapshot inTwoCalls;

    startPlatform(host);
    setColour(Colour::lightCyan);
    setTextCursor(5, 10);
    writeText("ABCD", 4);
    EXPECT_TRUE(Snapshot() == inTwoCalls);
    // The C of the second call is in column 12, on the same row.
    EXPECT_EQ(countColour(96, 103, 70, 83, Colour::lightCyan), inkBits('C'));
    EXPECT_EQ(countColour(0, 639, 84, 349, Colour::lightCyan), 0);
}

TEST_F(TextTest, OnlyTheFirstNCharactersAreWritten) {
    setColour(Colour::lightGreen);
    setTextCursor(3, 0);
    writeText("HELLO", 2);
    EXPECT_EQ(countColour(0, 7, 42, 55, Colour::lightGreen), inkBits('H'));
    EXPECT_EQ(countColour(8, 15, 42, 55, Colour::lightGreen), inkBits('E'));
    EXPECT_EQ(countColour(16, 639, 0, 349, Colour::lightGreen), 0);
    EXPECT_EQ(graphicsState().textColumn, 2);

    writeText("LO", 0);
    writeText("LO", -3);
    EXPECT_EQ(graphicsState().textColumn, 2);
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::lightGreen), inkBits('H') + inkBits('E'));
}

TEST_F(TextTest, CodesWithoutAGlyphDrawNothingButTakeTheirCell) {
    setColour(Colour::lightRed);
    setTextCursor(0, 0);
    writeText("\x01\x7f\xe9H", 4);
    EXPECT_EQ(countColour(0, 23, 0, 13, Colour::lightRed), 0);
    EXPECT_EQ(countColour(24, 31, 0, 13, Colour::lightRed), inkBits('H'));
    EXPECT_EQ(graphicsState().textColumn, 4);
}

TEST_F(TextTest, TextPastTheLastColumnIsCutOffNotWrapped) {
    setColour(Colour::lightMagenta);
    setTextCursor(0, 79);
    writeText("HH", 2);
    EXPECT_EQ(countColour(632, 639, 0, 13, Colour::lightMagenta), inkBits('H'));
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::lightMagenta), inkBits('H'));
}

TEST_F(TextTest, OneDrawingPerCallThatPaints) {
    setTextCursor(2, 2);
    const uint64_t before = softwareScreen().changes;
    writeText("HELLO", 5);
    EXPECT_EQ(softwareScreen().changes, before + 1);
    writeText("   ", 3);  // blanks paint no pixel
    writeText("HELLO", 0);
    EXPECT_EQ(softwareScreen().changes, before + 1);
}

// The character set is picked by code point from the console font; a wrong
// mapping shows up as blank, repeated or misplaced glyphs.
TEST(TextFont, EveryVisibleCodeHasItsOwnGlyph) {
    EXPECT_EQ(inkBits(' '), 0);
    std::set<std::vector<uint8_t>> seen;
    for (int c = kFirstFontCode + 1; c <= kLastFontCode; ++c) {
        EXPECT_GT(inkBits(char(c)), 0) << c;
        const uint8_t* g = kTextFont[c - kFirstFontCode];
        EXPECT_TRUE(seen.insert(std::vector<uint8_t>(g, g + kTextGlyphHeight)).second) << "glyph " << c << " repeats";
    }
}

TEST(TextFont, GlyphsSitWhereTheirShapesBelong) {
    EXPECT_EQ(inkRows('-', 0, 13), 1);
    EXPECT_EQ(inkRows('-', 5, 8), 1);  // a dash in the middle of the cell
    EXPECT_EQ(inkRows('_', 0, 13), 1);
    EXPECT_EQ(inkRows('_', 12, 13), 1);  // an underscore at the bottom
    EXPECT_EQ(inkRows('.', 0, 8), 0);
    EXPECT_EQ(inkRows('\'', 5, 13), 0);
    EXPECT_EQ(inkRows('|', 2, 11), 10);  // a bar from the top of a capital to the baseline
    // Capitals and digits stand on the same baseline, row 11.
    for (char c : {'A', 'H', 'K', '0', '4', '7'}) {
        EXPECT_GT(inkRows(c, 11, 11), 0) << c;
        EXPECT_EQ(inkRows(c, 12, 13), 0) << c;
    }
}

}  // namespace
