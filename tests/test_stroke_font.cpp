// World coordinates and the stroke font, in the window the game always uses:
// x 0.0 .. 6.39, y 0.0 .. 3.49 upward, 100 pixels to the unit.
#include <algorithm>
#include <cstring>

#include "services/fonts.h"
#include "services/graphics.h"
#include "services/graphics_state.h"
#include "support/game_fixture.h"

namespace {

struct Box {
    int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
    int pixels = 0;
};

// Where colour c has been painted on the whole screen.
Box paintedBox(int c) {
    Box b;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (pixelAt(x, y) == c) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                ++b.pixels;
            }
    return b;
}

struct Snapshot {
    uint8_t pixel[kScreenHeight][kScreenWidth];
    Snapshot() { std::memcpy(pixel, softwareScreen().pixel, sizeof pixel); }
    bool operator==(const Snapshot& o) const { return std::memcmp(pixel, o.pixel, sizeof pixel) == 0; }
};

class WorldTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        useGameWindow();
    }
    static void useGameWindow() {
        initWorld();
        setWorldWindow(0.0, 6.39, 0.0, 3.49);
    }
};

// The floor labels' settings: digits 0.1 high, aspect 1.0, colour 3.
class StrokeTextTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        useLabelSettings();
    }
    static void useLabelSettings() {
        setCharHeight(0.1);
        setCharRatio(1.0);
        setColour(Colour::cyan);
    }
    // A fresh platform, which forgets the world settings too.
    void restart() {
        startPlatform(host);
        useGameWindow();
        useLabelSettings();
    }
    void draw(const char* text, double x, double y) {
        worldMoveTo(x, y);
        drawStrokeText(text, static_cast<int16_t>(std::strlen(text)), -1);
    }
};

double advanceOf(const char* text) {
    const double before = graphicsState().world.x;
    drawStrokeText(text, static_cast<int16_t>(std::strlen(text)), -1);
    return graphicsState().world.x - before;
}

TEST_F(WorldTest, WorldPointsRoundToTheNearestPixel) {
    struct Case {
        double x, y;
        int screenX, screenY;
    };
    const Case cases[] = {
        {3.0, 3.34, 300, 15},   {3.0, 2.85, 300, 64}, {0.45, 0.35, 45, 314}, {0.2, 0.1, 20, 339},
        {3.65, 2.25, 365, 124}, {0.0, 3.49, 0, 0},    {6.39, 0.0, 639, 349}, {3.0, 1.85, 300, 164},
        {-0.5, 4.0, -49, -50},  // the rounding truncates toward zero off the left and top edges
    };
    for (const Case& c : cases) {
        EXPECT_EQ(worldToScreenX(c.x), c.screenX) << c.x;
        EXPECT_EQ(worldToScreenY(c.y), c.screenY) << c.y;
    }
}

TEST_F(WorldTest, InitWorldForgetsWindowPositionAndSizes) {
    worldMoveTo(1.5, 2.5);
    setCharHeight(0.3);
    setCharRatio(2.0);
    initWorld();
    const WorldSettings& w = graphicsState().world;
    EXPECT_EQ(w.xmin, 0.0);
    EXPECT_EQ(w.xmax, 0.0);
    EXPECT_EQ(w.ymin, 0.0);
    EXPECT_EQ(w.ymax, 0.0);
    EXPECT_EQ(w.x, 0.0);
    EXPECT_EQ(w.y, 0.0);
    EXPECT_EQ(w.charHeight, 1.0);
    EXPECT_EQ(w.charRatio, 1.0);
}

TEST_F(WorldTest, MovesSetAndShiftThePosition) {
    worldMoveTo(1.25, 2.5);
    worldMoveBy(0.5, -1.0);
    EXPECT_DOUBLE_EQ(graphicsState().world.x, 1.75);
    EXPECT_DOUBLE_EQ(graphicsState().world.y, 1.5);
}

TEST_F(WorldTest, AWindowWithoutAreaPaintsNothing) {
    struct Window {
        double xmin, xmax, ymin, ymax;
    };
    const Window windows[] = {{0, 0, 0, 0}, {1, 1, 0, 3.49}, {0, 6.39, 2, 2}};
    for (const Window& w : windows) {
        startPlatform(host);
        initWorld();
        setWorldWindow(w.xmin, w.xmax, w.ymin, w.ymax);
        setColour(Colour::white);
        worldMoveTo(1.0, 1.0);
        drawStrokeText("H8", 2, -1);
        EXPECT_EQ(paintedBox(15).pixels, 0) << w.xmin << ".." << w.xmax << " by " << w.ymin << ".." << w.ymax;
        EXPECT_EQ(softwareScreen().changes, 0u);
        // The text still takes its room: H and 8 are 22 and 20 units wide at height 1.
        EXPECT_NEAR(graphicsState().world.x, 1.0 + 42.0 / 21.0, 1e-12);
    }
    initWorld();
    EXPECT_EQ(worldToScreenX(3.0), 0);
    EXPECT_EQ(worldToScreenY(3.0), 0);
}

struct SizeCase {
    double value;
    bool taken;
};
const SizeCase kSizeCases[] = {{0.25, true}, {0.0, false}, {-0.1, false}, {-2.0, false}, {1e-3, true}};

TEST_F(WorldTest, HeightsAndRatiosNotAboveZeroAreIgnored) {
    for (const SizeCase& c : kSizeCases) {
        setCharHeight(0.5);
        setCharRatio(1.5);
        setCharHeight(c.value);
        setCharRatio(c.value);
        EXPECT_EQ(graphicsState().world.charHeight, c.taken ? c.value : 0.5) << c.value;
        EXPECT_EQ(graphicsState().world.charRatio, c.taken ? c.value : 1.5) << c.value;
    }
}

TEST_F(StrokeTextTest, FloorDigitsStandOnTheirBaselineTenPixelsHigh) {
    // Each digit's cell is x -10..10 and starts at world x 3.0; a font unit
    // is 10/21 of a pixel, so the ink starts a few pixels in.
    struct Case {
        char digit;
        int left, right;  // from the digit's leftmost and rightmost points
    };
    const Case cases[] = {
        {'1', 303, 305},                   // x -4 .. 1
        {'2', 301, 308},                   // x -7 .. 7
        {'3', 301, 308}, {'4', 301, 309},  // the 4's bar reaches x 8
        {'5', 301, 308}, {'6', 302, 308},  // the 6's bowl starts at x -6
        {'7', 301, 308},
    };
    for (const Case& c : cases) {
        restart();
        const char text[] = {c.digit, '\0'};
        draw(text, 3.0, 1.85);
        const Box b = paintedBox(3);
        EXPECT_EQ(b.bottom, 164) << c.digit;  // world y 1.85
        EXPECT_EQ(b.top, 154) << c.digit;     // world y 1.95
        EXPECT_EQ(b.left, c.left) << c.digit;
        EXPECT_EQ(b.right, c.right) << c.digit;
    }
}

TEST_F(StrokeTextTest, StrokesAreJoinedIntoUnbrokenLines) {
    // The stem of the 1 is at x 1 in its cell -10..10: world x 3.0 + 11/210.
    draw("1", 3.0, 1.85);
    for (int y = 154; y <= 164; ++y) EXPECT_EQ(pixelAt(305, y), Colour::cyan) << y;
}

TEST_F(StrokeTextTest, CapitalsFillTheCharacterHeightAndTheRatioWidensThem) {
    setCharHeight(1.0);
    setColour(Colour::yellow);
    draw("H", 1.0, 1.0);
    // The Simplex H: stems at x -7 and 7 of its cell -11..11, bar at y -2,
    // 11/21 of the height above the baseline.
    Box b = paintedBox(14);
    EXPECT_EQ(b.top, 149);     // world y 2.0: one character height up
    EXPECT_EQ(b.bottom, 249);  // world y 1.0
    EXPECT_EQ(b.left, 119);    // 4/21 of the height right of the cell's start
    EXPECT_EQ(b.right, 186);   // 18/21
    for (int x = 119; x <= 186; ++x) EXPECT_EQ(pixelAt(x, 197), Colour::yellow) << x;
    EXPECT_NEAR(graphicsState().world.x, 1.0 + 22.0 / 21.0, 1e-12);

    restart();
    setCharHeight(1.0);
    setCharRatio(2.0);
    setColour(Colour::yellow);
    draw("H", 1.0, 1.0);
    b = paintedBox(14);
    EXPECT_EQ(b.top, 149);
    EXPECT_EQ(b.bottom, 249);
    EXPECT_EQ(b.left, 138);
    EXPECT_EQ(b.right, 271);
    EXPECT_NEAR(graphicsState().world.x, 1.0 + 44.0 / 21.0, 1e-12);
}

TEST_F(StrokeTextTest, IgnoredSizesLeaveTheDrawingAsItWas) {
    setCharHeight(0.2);
    setCharHeight(0.0);
    setCharHeight(-0.2);
    setCharRatio(0.0);
    setCharRatio(-1.0);
    draw("4", 3.0, 1.85);
    const Box b = paintedBox(3);
    EXPECT_EQ(b.bottom, 164);
    EXPECT_EQ(b.top, 144);  // 0.2 high
    EXPECT_NEAR(graphicsState().world.x, 3.0 + 20 * 0.2 / 21, 1e-12);
}

TEST_F(StrokeTextTest, ThePositionAdvancesByTheGlyphWidth) {
    worldMoveTo(3.0, 1.85);
    EXPECT_NEAR(advanceOf("4"), 20 * 0.1 / 21, 1e-12);
    EXPECT_NEAR(advanceOf("H"), 22 * 0.1 / 21, 1e-12);
    EXPECT_NEAR(advanceOf("I"), 8 * 0.1 / 21, 1e-12);
    EXPECT_NEAR(advanceOf("HI4"), 50 * 0.1 / 21, 1e-12);
    EXPECT_EQ(graphicsState().world.y, 1.85);
    setCharRatio(2.0);
    EXPECT_NEAR(advanceOf("4"), 2 * 20 * 0.1 / 21, 1e-12);

    // Text written in one call or character by character comes out the same.
    restart();
    draw("47", 3.0, 1.85);
    const Snapshot together;
    restart();
    draw("4", 3.0, 1.85);
    drawStrokeText("7", 1, -1);
    EXPECT_TRUE(Snapshot() == together);
    // The 7 begins one digit width, 9.5 pixels, right of the 4.
    EXPECT_GT(paintedBox(3).right, 310);
}

TEST_F(StrokeTextTest, ABackslashIsDrawnAsASpace) {
    worldMoveTo(3.0, 1.85);
    const double space = advanceOf(" ");
    EXPECT_NEAR(space, 16 * 0.1 / 21, 1e-12);
    EXPECT_DOUBLE_EQ(advanceOf("\\"), space);
    EXPECT_EQ(paintedBox(3).pixels, 0);
    EXPECT_EQ(softwareScreen().changes, 0u);

    restart();
    draw("A B", 2.0, 1.0);
    const Snapshot withSpace;
    restart();
    draw("A\\B", 2.0, 1.0);
    EXPECT_TRUE(Snapshot() == withSpace);
    EXPECT_GT(paintedBox(3).pixels, 0);
}

TEST_F(StrokeTextTest, OnlyTheFirstNCharactersAreDrawn) {
    worldMoveTo(3.0, 1.85);
    drawStrokeText("4777", 1, -1);
    EXPECT_LE(paintedBox(3).right, 310);
    EXPECT_NEAR(graphicsState().world.x, 3.0 + 20 * 0.1 / 21, 1e-12);
    drawStrokeText("777", 0, -1);
    EXPECT_NEAR(graphicsState().world.x, 3.0 + 20 * 0.1 / 21, 1e-12);
}

TEST_F(StrokeTextTest, StrokesTakeTheColourAndLeaveTheBackground) {
    setColour(Colour::blue);
    fillRect(280, 330, 140, 180);
    setColour(Colour::yellow);
    draw("8", 3.0, 1.85);
    EXPECT_GT(countColour(280, 330, 140, 180, Colour::yellow), 20);
    EXPECT_EQ(countColour(280, 330, 140, 180, Colour::yellow) + countColour(280, 330, 140, 180, Colour::blue),
              area(280, 330, 140, 180));
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::black), kScreenWidth * kScreenHeight - area(280, 330, 140, 180));
    // The 8 is closed at the top and at the bottom of its loops; between the
    // loops' sides the box shows through.
    EXPECT_EQ(pixelAt(305, 160), Colour::blue);
}

TEST_F(StrokeTextTest, TheGraphicsPositionStaysWhereItWas) {
    moveTo(10, 20);
    draw("1234567", 3.0, 1.85);
    EXPECT_EQ(graphicsState().x, 10);
    EXPECT_EQ(graphicsState().y, 20);
}

TEST_F(StrokeTextTest, OneDrawingPerCallThatPaints) {
    draw("1234567", 0.2, 0.1);
    EXPECT_EQ(softwareScreen().changes, 1u);
    draw(" \\ ", 1.0, 0.1);
    drawStrokeText("7", 0, -1);
    EXPECT_EQ(softwareScreen().changes, 1u);
}

// The converted font itself.
TEST(StrokeFont, DigitsShareOneWidthSoFloorNumbersLineUp) {
    for (char c = '0'; c <= '9'; ++c) {
        const StrokeGlyph& g = kStrokeFont[c - kFirstFontCode];
        EXPECT_EQ(g.left, -10) << c;
        EXPECT_EQ(g.right, 10) << c;
    }
}

TEST(StrokeFont, GlyphsAreWellFormedPolylines) {
    const StrokeGlyph& space = kStrokeFont[0];
    EXPECT_EQ(space.count, 0);
    EXPECT_EQ(space.right - space.left, 16);
    for (int c = kFirstFontCode + 1; c <= kLastFontCode; ++c) {
        const StrokeGlyph& g = kStrokeFont[c - kFirstFontCode];
        ASSERT_GT(g.count, 0) << c;
        EXPECT_LT(g.left, g.right) << c;
        EXPECT_FALSE(isPenUp(g.points[0])) << c;
        EXPECT_FALSE(isPenUp(g.points[g.count - 1])) << c;
        for (int k = 1; k < g.count; ++k)
            EXPECT_FALSE(isPenUp(g.points[k]) && isPenUp(g.points[k - 1])) << c << " point " << k;
    }
}

TEST(StrokeFont, CapitalsAndDigitsReachFromCapLineToBaseline) {
    for (char c : {'A', 'E', 'H', 'M', 'T', '1', '4', '7'}) {
        const StrokeGlyph& g = kStrokeFont[c - kFirstFontCode];
        int top = 100, bottom = -100;
        for (int k = 0; k < g.count; ++k)
            if (!isPenUp(g.points[k])) {
                top = std::min<int>(top, g.points[k].y);
                bottom = std::max<int>(bottom, g.points[k].y);
            }
        EXPECT_EQ(top, kStrokeCapLine) << c;
        EXPECT_EQ(bottom, kStrokeBaseline) << c;
    }
}

}  // namespace
