// The pixel primitives of the graphics kit on the software screen.
#include <set>
#include <utility>

#include "services/graphics.h"
#include "support/game_fixture.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// Reads back the whole screen pixel by pixel, so it reports anything in that colour, whichever
// call painted it. A test that compares the set exactly needs a colour found nowhere else on the
// screen.
Points paintedPoints(int colour) {
    Points p;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (pixelAt(x, y) == colour) p.insert({x, y});
    return p;
}

class GraphicsTest : public GameTest {};

struct LineCase {
    int x0, y0, x1, y1;
    // The longer of the two spans plus one, since both ends are painted: 0,0 to 9,3 spans 9
    // columns and 3 rows and gives 10.
    int expectedPixels;
};

TEST_F(GraphicsTest, LinesIncludeBothEndsAndMoveThePosition) {
    const LineCase cases[] = {
        {40, 0, 600, 0, 561},     // the roof
        {600, 0, 600, 349, 350},  // the right wall, down to the last row
        {10, 10, 10, 10, 1},      // a line to its own start is one pixel
        {5, 20, 1, 16, 5},        // diagonal, drawn right to left and upward
        {0, 0, 9, 3, 10},         // shallow: one pixel per column
    };
    for (const LineCase& c : cases) {
        // Each case starts on a fresh screen; otherwise the 561 pixels of the roof would be
        // counted again with the wall's 350.
        startPlatform(host);
        setColour(Colour::lightGrey);
        moveTo(c.x0, c.y0);
        lineTo(c.x1, c.y1);
        const Points p = paintedPoints(7);
        EXPECT_EQ(int(p.size()), c.expectedPixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_TRUE(p.count({c.x0, c.y0}));
        EXPECT_TRUE(p.count({c.x1, c.y1}));
        // The next line starts where this one ended.
        setColour(Colour::lightRed);
        lineTo(c.x1, c.y1);
        EXPECT_EQ(pixelAt(c.x1, c.y1), Colour::lightRed);
    }
}

TEST_F(GraphicsTest, FillRectIsInclusiveAndClippedToTheScreen) {
    setColour(Colour::red);
    // The arguments run xmin, xmax, ymin, ymax. 640 and 350 lie one past the last column and row,
    // so the clip is needed here too.
    fillRect(0, 640, 0, 350);
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::red), area(0, 639, 0, 349));

    setColour(Colour::blue);
    // Columns -5 to 2 and rows 347 to 400 are cut to 0 to 2 and 347 to 349, which leaves 3 by 3,
    // or 9 pixels.
    fillRect(-5, 2, 347, 400);  // hangs off the left and the bottom
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::blue), area(0, 2, 347, 349));

    setColour(Colour::green);
    fillRect(257, 303, 21, 27);
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::green), area(257, 303, 21, 27));
    EXPECT_EQ(pixelAt(256, 21), Colour::red);
    EXPECT_EQ(pixelAt(304, 27), Colour::red);

    setColour(Colour::cyan);
    fillRect(10, 9, 5, 5);  // empty: xmax below xmin
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::cyan), 0);
}

TEST_F(GraphicsTest, TheHeadEllipseIsASmallOval) {
    setColour(Colour::white);
    moveTo(100, 50);
    // The radii are 1 across and 2 down around the current position: one tip pixel above and one
    // below, and three pixels on each side.
    drawEllipse(1, 2);
    const Points expected = {{100, 48}, {99, 49}, {101, 49}, {99, 50}, {101, 50}, {99, 51}, {101, 51}, {100, 52}};
    EXPECT_EQ(paintedPoints(15), expected);
}

TEST_F(GraphicsTest, EllipsesAreSymmetricAndSkipRadiiBelowOne) {
    setColour(Colour::yellow);
    moveTo(300, 100);
    drawEllipse(7, 4);
    const Points p = paintedPoints(14);
    EXPECT_TRUE(p.count({307, 100}) && p.count({293, 100}) && p.count({300, 96}) && p.count({300, 104}));
    for (auto [x, y] : p) {
        // Mirrors across the centre at 300,100: column 307 pairs with 600 - 307 = 293, row 96 with
        // 200 - 96 = 104.
        EXPECT_TRUE(p.count({600 - x, y})) << x << "," << y;
        EXPECT_TRUE(p.count({x, 200 - y})) << x << "," << y;
    }
    EXPECT_EQ(p.count({300, 100}), 0u);  // an outline, not a disc

    // Clears the first ellipse away, so the empty set below speaks for the two zero radii alone.
    startPlatform(host);
    setColour(Colour::yellow);
    moveTo(300, 100);
    drawEllipse(0, 5);
    drawEllipse(5, 0);
    EXPECT_TRUE(paintedPoints(14).empty());
}

TEST_F(GraphicsTest, PointsOffTheScreenAreDropped) {
    setColour(Colour::lightBlue);
    plotPoint(639, 349);
    plotPoint(640, 10);
    plotPoint(-1, 10);
    plotPoint(10, 350);
    // Comparing the whole set also catches wrapping: in rows of 640 pixels laid end to end, 640,10
    // would land on 0,11.
    EXPECT_EQ(paintedPoints(9), (Points{{639, 349}}));
}

TEST_F(GraphicsTest, OnlyTheGraphicsModeIsOfferedAndSettingItClears) {
    EXPECT_EQ(getMode(), kDesktopMode);
    EXPECT_NE(testMode(kGraphicsMode, 2), 0);
    EXPECT_EQ(testMode(kGraphicsMode, 3), 0);
    EXPECT_EQ(testMode(18, 1), 0);
    setColour(Colour::magenta);
    // With every pixel magenta beforehand, a black screen afterwards can only come from setMode.
    fillRect(0, 639, 0, 349);
    setMode(kGraphicsMode);
    EXPECT_EQ(getMode(), kGraphicsMode);
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::black), area(0, 639, 0, 349));
}

}  // namespace
