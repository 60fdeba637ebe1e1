// The building as set-up draws it, checked pixel by pixel.
#include <cstring>
#include <iterator>

#include "scene/building.h"
#include "scene/geometry.h"
#include "services/graphics.h"
#include "services/graphics_state.h"
#include "support/game_fixture.h"

namespace {

// Draws the building afresh for each test and compares the screen with literal coordinates and
// colours. Tables of single pixels, given relative to a floor's top row, are replayed on each
// floor, while counts of a colour in a rectangle show that a shape is filled or a region blank.
// Later tests draw cars or gems over the same building and check both the pixels and the game
// state. Floors are 50 rows high, index 0 at the top and index 6 at the bottom, starting at row
// 300.
class BuildingTest : public GameTest {
protected:
    // The base set-up must run first: it resets the game state and starts the platform on the
    // host, and only then is there a screen to draw on.
    void SetUp() override {
        GameTest::SetUp();
        drawBuilding();
    }
};

// y counts from the floor's top row, so {40, 49} on floor index 2 is screen row 149. The text in
// what ends up in the failure message.
struct Pixel {
    int x, y, colour;
    const char* what;
};

// Pixels that hold on every floor, as offsets from the floor's top row y0.
const Pixel kEveryFloor[] = {
    {40, 49, 7, "floor line, left end"},
    {600, 49, 7, "floor line, right end"},
    {320, 49, 7, "floor line, centre"},
    {39, 49, 0, "nothing left of the building"},
    {121, 9, 7, "left landing door, top left"},
    {159, 46, 7, "left landing door, bottom right"},
    {140, 9, 0, "left door seam, top"},
    {140, 46, 0, "left door seam, bottom"},
    {140, 47, 0, "below the left doors"},
    {481, 9, 7, "right landing door, top left"},
    {519, 46, 7, "right landing door, bottom right"},
    {500, 27, 0, "right door seam"},
    {120, 20, 0, "between shaft wall and left doors"},
    {165, 9, 7, "left lantern housing, top left"},
    {175, 21, 7, "left lantern housing, bottom right"},
    {465, 15, 7, "right lantern housing, between the arrows"},
    {170, 15, 7, "left housing row between the arrows"},
    {316, 11, 7, "call panel, top left"},
    {324, 27, 7, "call panel, bottom right"},
    {320, 19, 7, "call panel between the two lamps"},
    {105, 20, 8, "left car-request lamp, top left"},
    {112, 27, 8, "left car-request lamp, bottom right"},
    {104, 20, 0, "left of the left request lamp"},
    {528, 20, 8, "right car-request lamp, top left"},
    {535, 27, 8, "right car-request lamp, bottom right"},
    {536, 27, 0, "right of the right request lamp"},
};

// The up lantern and UP call lamp exist below the top floor only.
const Pixel kUpLamps[] = {
    {317, 12, 8, "UP call lamp, top left"},       {323, 18, 8, "UP call lamp, bottom right"},
    {166, 14, 8, "left up lantern, base left"},   {174, 14, 8, "left up lantern, base right"},
    {170, 10, 8, "left up lantern, apex"},        {169, 10, 7, "beside the left up apex"},
    {167, 13, 8, "left up lantern, second line"}, {166, 13, 7, "outside the second line"},
    {466, 14, 8, "right up lantern, base left"},  {470, 10, 8, "right up lantern, apex"},
};
// The down lantern and DOWN call lamp exist above the bottom floor only.
const Pixel kDownLamps[] = {
    {317, 20, 8, "DOWN call lamp, top left"},     {323, 26, 8, "DOWN call lamp, bottom right"},
    {166, 16, 8, "left down lantern, base left"}, {174, 16, 8, "left down lantern, base right"},
    {170, 20, 8, "left down lantern, apex"},      {171, 20, 7, "beside the left down apex"},
    {466, 16, 8, "right down lantern, base"},     {470, 20, 8, "right down lantern, apex"},
};

// A negative colourOverride means each entry's own colour is expected; 0 or more replaces the
// colour of the whole table, which lets one table also describe a floor where the lamps are
// absent. EXPECT lets the loop go on, so one run reports each wrong pixel.
void expectFloorPixels(const Pixel* table, size_t n, int f, int colourOverride) {
    for (size_t i = 0; i < n; ++i) {
        const Pixel& p = table[i];
        const int want = colourOverride < 0 ? p.colour : colourOverride;
        EXPECT_EQ(pixelAt(p.x, floorY(f) + p.y), want) << p.what << " on floor index " << f;
    }
}

// A count equal to the area proves a solid fill: each request lamp is 8 x 8, 64 pixels. area()
// gets offsets without floorY because only the differences matter. The doors cover 39 x 38 = 1482
// pixels, and the seam at x 140 takes one from each of the 38 rows, leaving two leaves 19 wide.
TEST_F(BuildingTest, EveryFloorHasItsDoorsHousingsPanelAndRequestLamps) {
    for (int f = 0; f < kFloors; ++f) {
        expectFloorPixels(kEveryFloor, std::size(kEveryFloor), f, -1);
        EXPECT_EQ(countColour(105, 112, floorY(f) + 20, floorY(f) + 27, Colour::darkGrey), area(105, 112, 20, 27));
        EXPECT_EQ(countColour(528, 535, floorY(f) + 20, floorY(f) + 27, Colour::darkGrey), area(528, 535, 20, 27));
        // The seam splits the landing doors into two light grey leaves.
        EXPECT_EQ(countColour(121, 159, floorY(f) + 9, floorY(f) + 46, Colour::lightGrey), area(121, 159, 9, 46) - 38);
    }
}

// Floor index 0 has no up lamps and floor index 6 no down lamps, so the override 7 applies there
// and to no other floor. The two counts after the loop cover the whole 7 x 7 square of each
// missing call lamp, where the tables sample only some points.
TEST_F(BuildingTest, LampsAndLanternsOnlyWhereTheFloorHasThem) {
    for (int f = 0; f < kFloors; ++f) {
        // Where a lamp is missing, the panel and the housing stay light grey.
        expectFloorPixels(kUpLamps, std::size(kUpLamps), f, f > 0 ? -1 : 7);
        expectFloorPixels(kDownLamps, std::size(kDownLamps), f, f < 6 ? -1 : 7);
    }
    EXPECT_EQ(countColour(317, 323, 12, 18, Colour::lightGrey), area(317, 323, 12, 18));  // top floor: no UP lamp
    EXPECT_EQ(countColour(317, 323, 320, 326, Colour::lightGrey),
              area(317, 323, 20, 26));  // bottom floor: no DOWN lamp
}

// The left wall stops at row 299 and the gap runs over rows 300 to 348, the bottom floor's height
// less its floor line, which closes the building at row 349. The pixels at x 39 and 601 show that
// the roof does not run past the walls.
TEST_F(BuildingTest, WallsLeaveTheExitGapOnTheBottomFloor) {
    for (int x = 40; x <= 600; ++x) EXPECT_EQ(pixelAt(x, 0), Colour::lightGrey) << "roof at x " << x;
    EXPECT_EQ(pixelAt(39, 0), Colour::black);
    EXPECT_EQ(pixelAt(601, 0), Colour::black);
    for (int y = 0; y <= 349; ++y) EXPECT_EQ(pixelAt(600, y), Colour::lightGrey) << "right wall at y " << y;
    for (int y = 0; y <= 299; ++y) EXPECT_EQ(pixelAt(40, y), Colour::lightGrey) << "left wall at y " << y;
    for (int y = 300; y <= 348; ++y) EXPECT_EQ(pixelAt(40, y), Colour::black) << "exit gap at y " << y;
    for (int x = 40; x <= 600; ++x) EXPECT_EQ(pixelAt(x, 349), Colour::lightGrey) << "bottom floor line at x " << x;
}

TEST_F(BuildingTest, FloorLabelsAreCyanInTheirBoxesAndExitIsMagenta) {
    for (int f = 0; f < kFloors; ++f) {
        // The top floor's label sits one row lower than the others: baseline 15 there, but 150 +
        // 14 = 164 on floor index 3, whose box is then rows 154 to 164.
        const int baseline = f == 0 ? 15 : floorY(f) + 14;
        EXPECT_GE(countColour(300, 310, baseline - 10, baseline, Colour::cyan), 5) << "label of floor index " << f;
    }
    // The sweep over the whole screen is the other half of the check: the counts above show that
    // the colours are present in their boxes, this one that cyan (3) and light magenta (13) occur
    // nowhere else.
    int outside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const int c = pixelAt(x, y);
            const int f = y / 50, baseline = f == 0 ? 15 : floorY(f) + 14;
            if (c == 3) outside += !(x >= 300 && x <= 310 && y >= baseline - 10 && y <= baseline);
            if (c == 13) outside += !(x >= 45 && x <= 90 && y >= 304 && y <= 314);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GE(countColour(45, 90, 304, 314, Colour::lightMagenta), 20);
    EXPECT_GT(countColour(45, 47, 304, 314, Colour::lightMagenta), 0) << "EXIT starts at x 45";
    // Pins the drawing colour that drawBuilding leaves set, since later drawing that sets none of
    // its own would use it.
    EXPECT_EQ(graphicsState().colour, 13);
}

// The walls at 40 and 600 put the axis at x 320, so x pairs with 640 - x. The scan starts at 41
// because the exit gap breaks the left wall but not the right one.
TEST_F(BuildingTest, IsItsOwnMirrorImageApartFromLabelsExitAndGap) {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 41; x < 320; ++x) {
            const int f = y / 50;
            // Rows 4 to 15 take in both label positions, 5 to 15 on the top floor and 4 to 14
            // below it.
            const bool label = x >= 300 && x <= 340 && y >= floorY(f) + 4 && y <= floorY(f) + 15;
            const bool exitSign = x >= 45 && x <= 90 && y >= 300 && y <= 315;
            if (label || exitSign) continue;
            // ASSERT stops at the first mismatch, as one misplaced shape could otherwise report
            // thousands of pixels.
            ASSERT_EQ(pixelAt(x, y), pixelAt(640 - x, y)) << "at " << x << "," << y;
        }
}

TEST_F(BuildingTest, ClearingTheScreenTwiceLeavesItBlackAndTheColourZero) {
    setColour(Colour::lightRed);
    // Adds a block of a colour the building lacks, so the clear has more than the building to
    // remove. The arguments run x from, x to, y from, y to.
    fillRect(100, 200, 100, 200);
    clearScreen();
    clearScreen();
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::black), area(0, 639, 0, 349));
    setColour(Colour::black);
    plotPoint(5, 5);
    EXPECT_EQ(pixelAt(5, 5), Colour::black);
}

TEST_F(BuildingTest, CarsStandAtTheTopAndBottomWhateverTheyHeld) {
    // Floors other than 0 and 6, so that the checks below pass only if drawCarsAtStart sets both
    // itself.
    game.leftCar.floor = 3;
    game.rightCar.floor = 2;
    drawCarsAtStart();
    EXPECT_EQ(game.leftCar.floor, 0);
    EXPECT_EQ(game.rightCar.floor, 6);
    struct Outline {
        int xa, xb, y0;
    };
    // The two outlines mirror each other about x 320: 640 - 119 = 521 and 640 - 161 = 479. Each is
    // 43 pixels wide and reaches two pixels beyond the landing doors on either side.
    for (const Outline o : {Outline{119, 161, 0}, Outline{479, 521, 300}}) {
        for (int y = o.y0 + 4; y <= o.y0 + 48; ++y) {
            EXPECT_EQ(pixelAt(o.xa, y), Colour::lightCyan);
            EXPECT_EQ(pixelAt(o.xb, y), Colour::lightCyan);
        }
        // Rows 4 to 7 form the roof band and row 48 the bottom edge, both unbroken across the full
        // width.
        for (int dy : {4, 5, 6, 7, 48})
            EXPECT_EQ(countColour(o.xa, o.xb, o.y0 + dy, o.y0 + dy, Colour::lightCyan), o.xb - o.xa + 1);
        EXPECT_EQ(pixelAt(o.xa + 10, o.y0 + 8), Colour::black) << "between the roof band and the doors";
        EXPECT_EQ(pixelAt(o.xa, o.y0 + 49), Colour::lightGrey) << "the floor line stays";
        EXPECT_EQ(pixelAt(o.xa, o.y0 + 3), Colour::black) << "nothing above the roof";
    }
    // Only those two floors show a car.
    for (int f = 1; f < 6; ++f) {
        EXPECT_EQ(pixelAt(119, floorY(f) + 20), Colour::black);
        EXPECT_EQ(pixelAt(521, floorY(f) + 20), Colour::black);
    }
    // The left car's edge column on the bottom floor and the right car's on the top floor: each
    // end floor shows one car, not two.
    EXPECT_EQ(pixelAt(119, 320), Colour::black);
    EXPECT_EQ(pixelAt(521, 20), Colour::black);
}

TEST_F(BuildingTest, GemsAreDiamondsInTheirFloorsColours) {
    // Marks the gems as taken beforehand, so that the zeros below must come from layGems.
    for (auto& taken : game.gemTaken) taken = 1;
    layGems();
    for (int f = 0; f < kFloors; ++f) {
        EXPECT_EQ(game.gemTaken[f], 0);
        const int y0 = floorY(f), c = gemColour(f);
        // A diamond of radius 3 about (260, 24) has rows of 1, 3, 5, 7, 5, 3 and 1 pixels, 25 in
        // all. The points listed next lie on its edge, such as (258, 23) at distance 2 + 1 = 3, or
        // outside it, such as (258, 22) at 2 + 2 = 4.
        EXPECT_EQ(countColour(257, 263, y0 + 21, y0 + 27, c), 25) << "floor index " << f;
        for (auto [x, y] : {std::pair{257, 24}, {263, 24}, {260, 21}, {260, 27}, {258, 23}, {262, 25}})
            EXPECT_EQ(pixelAt(x, y0 + y), c);
        for (auto [x, y] : {std::pair{257, 23}, {258, 22}, {263, 27}, {256, 24}, {264, 24}})
            EXPECT_EQ(pixelAt(x, y0 + y), Colour::black);
    }
}

TEST_F(BuildingTest, EraseGemBlanksTheBandOfThePlayersFloor) {
    layGems();
    // eraseGem takes its floor from the player's: index 4 starts at row 200, so the band is rows
    // 221 to 227.
    game.playerFloor = 4;
    setColour(Colour::yellow);
    // The gem ends at x 263; without this block the band's right part would be black already and
    // its count would prove nothing.
    fillRect(290, 303, 221, 227);  // something in the band's right end
    eraseGem();
    EXPECT_EQ(countColour(257, 303, 221, 227, Colour::black), area(257, 303, 221, 227));
    EXPECT_EQ(countColour(257, 263, 171, 177, Colour::lightRed), 25) << "other floors keep their gems";
    EXPECT_EQ(pixelAt(304, 224), Colour::black);
    EXPECT_EQ(pixelAt(256, 224), Colour::black);
    // auto without a reference copies the whole screen; a reference would compare the screen with
    // itself and match whatever eraseGem did.
    const auto before = softwareScreen();
    eraseGem();  // already gone: black over black
    EXPECT_EQ(0, std::memcmp(before.pixel, softwareScreen().pixel, sizeof before.pixel));
}

}  // namespace
