// A car's travel, door cycle and lanterns, tick by tick on the screen.
#include <cstring>

#include "elevators/call_table.h"
#include "elevators/car.h"
#include "elevators/dispatcher.h"
#include "scene/building.h"
#include "scene/figures.h"
#include "scene/shaft.h"
#include "services/graphics.h"
#include "support/game_fixture.h"

namespace {

using Picture = decltype(SoftwareScreen::pixel);

// Runs a car's travel and door cycle one tick at a time, checking the software screen and the
// car's fields after each tick. The travel tests finish by comparing the whole screen with a
// picture of a car drawn at rest on the target floor. They take that picture first, because making
// it installs another host, and then start the platform again on their own. DoorCycleTest builds
// on the same fixture and begins each test with the left car stopped at floor 3, its lamps lit.
class CarMotionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        drawBuilding();
    }
    // The building with the left car at rest on floor f.
    static void restPicture(int f, Picture& out) {
        static HeadlessHost h;  // outlives the picture: the host stays installed
        startPlatform(h);
        drawBuilding();
        drawCarAtRest(kLeftShaft, static_cast<int16_t>(f));
        std::memcpy(out, softwareScreen().pixel, sizeof out);
    }
    static int rowsChanged(const Picture& before) {
        // Compares kScreenWidth bytes a row, one byte a pixel; a row counts once however many of
        // its pixels differ.
        int rows = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            rows += std::memcmp(before[y], softwareScreen().pixel[y], kScreenWidth) != 0;
        return rows;
    }
};

TEST_F(CarMotionTest, TravellingUpAFloorNeverTouchesTheFloorLines) {
    Picture expected;
    restPicture(2, expected);
    startPlatform(host);
    drawBuilding();
    drawCarAtRest(kLeftShaft, 3);
    // The test sets the moving flag and clears ready by hand; step 50 must undo both.
    game.leftCar = Car{.floor = 3, .movingUp = 1, .ready = 0, .headingUp = 1};
    for (int s = 1; s <= 50; ++s) {
        travelUpStep(kLeftShaft);
        // These 43 columns are the car's width. Rows 149 and 199 are the last rows of floors 2 and
        // 3, and row 149 must stay colour 7 even while the car passes across it.
        for (int x = 119; x <= 161; ++x) {
            ASSERT_EQ(pixelAt(x, 149), 7) << "step " << s;
            ASSERT_EQ(pixelAt(x, 199), 7) << "step " << s;
        }
        // The roof sits 4 rows below a floor's first row, so at floor 3 it starts at 154; six
        // steps of one row bring it to 148, just above the floor line at 149.
        if (s == 6) {
            EXPECT_EQ(countColour(119, 161, 148, 148, Colour::lightCyan), 43) << "the new bottom line";
        }
        // Step 50 is left out because it is the one that changes the floor.
        if (s < 50) {
            EXPECT_EQ(game.leftCar.floor, 3);
        }
    }
    EXPECT_EQ(game.leftCar.floor, 2);
    EXPECT_EQ(game.leftCar.step, 1);
    EXPECT_EQ(game.leftCar.movingUp, 0);
    EXPECT_EQ(game.leftCar.ready, 1);
    EXPECT_EQ(0, std::memcmp(expected, softwareScreen().pixel, sizeof expected));
}

TEST_F(CarMotionTest, TravellingDownAFloorEndsAtRestOneFloorLower) {
    Picture expected;
    restPicture(1, expected);
    startPlatform(host);
    drawBuilding();
    drawCarAtRest(kLeftShaft, 0);
    game.leftCar = Car{.floor = 0, .movingDown = 1, .ready = 0, .headingDown = 1};
    Picture before;
    for (int s = 1; s <= 50; ++s) {
        // Copied before every step, so rowsChanged counts what that single step did.
        std::memcpy(before, softwareScreen().pixel, sizeof before);
        travelDownStep(kLeftShaft);
        if (s == 1) {
            EXPECT_EQ(rowsChanged(before), 1) << "step 1 only erases the top row of the roof";
            EXPECT_EQ(countColour(119, 161, 4, 4, Colour::black), 43);
        }
        // Step s clears row 3 + s: step 1 clears row 4, and step 46 would clear row 49, the floor
        // line, so it must leave it. The one changed row is 94, where the walls grow downwards.
        if (s == 46) {
            EXPECT_EQ(rowsChanged(before), 1) << "step 46 erases nothing, only draws the walls";
            EXPECT_EQ(pixelAt(119, 94), Colour::lightCyan);
        }
        for (int x = 119; x <= 161; ++x) ASSERT_EQ(pixelAt(x, 49), 7) << "step " << s;
    }
    EXPECT_EQ(game.leftCar.floor, 1);
    EXPECT_EQ(0, std::memcmp(expected, softwareScreen().pixel, sizeof expected));
}

TEST_F(CarMotionTest, RidersMoveAFloorOnlyAtTheEndOfEachFloor) {
    game.rightCar = Car{.floor = 5, .headingUp = 1};
    game.playerInRightCar = 1;
    game.playerFloor = 5;
    game.playerY = floorY(5) + 27;
    game.guardInRightCar = 1;
    game.guardFloor = 5;
    game.guardY = floorY(5) + 34;
    for (int floor = 0; floor < 3; ++floor) {
        // The end of a floor clears movingUp and sets ready, so each further floor has to be
        // started again.
        game.rightCar.movingUp = 1;  // what the dispatcher does at each floor
        game.rightCar.ready = 0;
        for (int s = 1; s <= 50; ++s) {
            // Checked before the step, so the rider still counts as on the old floor when step 50
            // begins.
            EXPECT_EQ(game.playerFloor, 5 - floor);
            travelUpStep(kRightShaft);
        }
        EXPECT_EQ(game.playerFloor, 4 - floor);
        // The rows are measured from the new floor's top, 27 down for the player and 34 for the
        // guard, so no drift may build up over three floors.
        EXPECT_EQ(game.playerY, floorY(4 - floor) + 27);
        EXPECT_EQ(game.guardFloor, 4 - floor);
        EXPECT_EQ(game.guardY, floorY(4 - floor) + 34);
    }
    EXPECT_EQ(game.rightCar.floor, 2);
    EXPECT_EQ(game.playerY, floorY(2) + 27);
}

// A stop at floor index 3: the decision lit the up lantern and opened.
class DoorCycleTest : public CarMotionTest {
protected:
    void SetUp() override {
        CarMotionTest::SetUp();
        drawCarAtRest(kLeftShaft, 3);
        // Step 0 with doorsOpen set is the state just before the first opening tick.
        game.leftCar = Car{.floor = 3, .step = 0, .doorsOpen = 1, .ready = 1, .headingUp = 1};
        game.rightCar = Car{.floor = 6, .headingDown = 1};
        drawUpLantern(kLeftShaft, 10, 3);
        drawUpCallLamp(14, 3);
        drawRequestLamp(kLeftShaft, 14, 3);
    }
};

TEST_F(DoorCycleTest, OpensHoldsAndClosesInEightySixTicks) {
    // Steps 0 to 18 open, 19 to 65 hold, step 66 switches to closing and sets step back to 19, and
    // 19 down to 1 close: 19 + 47 + 1 + 19 = 86.
    int opening = 0, held = 0, switching = 0, closing = 0;
    for (int t = 1; t <= 86; ++t) {
        // The tick changes step, so the phase is told from the copy, which holds the step the tick
        // ran.
        const Car before = game.leftCar;
        leftCarTick();
        if (before.doorsOpen && before.step < 19) {
            ++opening;
            // The gap spans cx - s .. cx + s after the tick that ran step s.
            EXPECT_EQ(pixelAt(140 + before.step, 170), Colour::black);
            EXPECT_EQ(pixelAt(140 - before.step, 170), Colour::black);
            EXPECT_EQ(pixelAt(141 + before.step, 170), Colour::lightGrey);
        } else if (before.doorsOpen && before.step <= 65) {
            ++held;
        } else if (before.doorsOpen) {
            ++switching;
            EXPECT_EQ(before.step, 66);
            EXPECT_EQ(game.leftCar.step, 19);
            EXPECT_EQ(game.leftCar.doorsClosing, 1);
        } else {
            ++closing;
        }
        // The request lamp goes dark with the switch, the lantern and call lamp at the very end.
        EXPECT_EQ(pixelAt(108, 172), t < 67 ? 14 : 8) << "tick " << t;
        EXPECT_EQ(pixelAt(170, 160), t < 86 ? 10 : 8) << "tick " << t;
        EXPECT_EQ(pixelAt(320, 165), t < 86 ? 14 : 8) << "tick " << t;
    }
    EXPECT_EQ(opening, 19);
    EXPECT_EQ(held, 47);
    EXPECT_EQ(switching, 1);
    EXPECT_EQ(closing, 19);
    EXPECT_EQ(game.leftCar.doorsClosing, 0);
    // Closing ends at step 1, not 0, the same value that a finished floor of travel leaves.
    EXPECT_EQ(game.leftCar.step, 1);
    EXPECT_EQ(game.leftCar.ready, 1);
    // The doors are shut again, seam and all.
    Picture expected;
    restPicture(3, expected);
    int differing = 0;
    for (int y = 150; y < 200; ++y)
        for (int x = 119; x <= 161; ++x) differing += expected[y][x] != pixelAt(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(DoorCycleTest, DoorsAreWiderThanFourFromStepFiveOpeningToStepFiveClosing) {
    struct Threshold {
        int16_t n;
        int firstTick, lastTick;  // ticks after which the doors count as wider than n
    };
    // Opening tick k runs step k - 1; closing tick 67 + j runs step 19 - j.
    const Threshold thresholds[] = {{4, 5, 81}, {7, 8, 78}, {10, 11, 75}};
    for (const Threshold th : thresholds) {
        // The previous 86 ticks left the doors shut, so each threshold needs a new stop.
        SetUp();
        for (int t = 1; t <= 86; ++t) {
            leftCarTick();
            const bool wide = t >= th.firstTick && t <= th.lastTick;
            EXPECT_EQ(doorsWiderThan(game.leftCar, th.n), wide) << "n " << th.n << " tick " << t;
        }
    }
}

TEST_F(DoorCycleTest, ARiderIsRedrawnFromStepFiveUntilTheDoorsClose) {
    game.playerInLeftCar = 1;
    game.playerX = 140;
    game.playerY = 150 + 27;
    game.playerColor = 12;
    for (int t = 1; t <= 86; ++t) {
        const Car before = game.leftCar;
        // With the point blacked out first, colour 12 afterwards can only come from this tick's
        // drawing.
        setColour(Colour::black);
        plotPoint(140, 175);  // the top of the head, wiped before each tick
        leftCarTick();
        // The first redraw is tick 6, which runs step 5, and the last is tick 67, which runs step
        // 66 with doorsOpen still set. The closing ticks leave the point black.
        const bool redrawn = before.doorsOpen == 1 && before.step > 4;
        EXPECT_EQ(pixelAt(140, 175), redrawn ? 12 : 0) << "tick " << t;
    }
}

TEST_F(DoorCycleTest, TheEndFloorsNeverDarkenALampTheyLack) {
    struct EndFloor {
        int16_t floor, headingUp;
        int lanternY, lampY;  // where the missing lantern and lamp would be
    };
    for (const EndFloor e : {EndFloor{0, 1, 12, 15}, EndFloor{6, 0, 318, 323}}) {
        startPlatform(host);
        drawBuilding();
        game.leftCar = Car{.floor = e.floor,
                           .step = 0,
                           .doorsOpen = 1,
                           .ready = 1,
                           .headingUp = e.headingUp,
                           .headingDown = static_cast<int16_t>(1 - e.headingUp)};
        for (int t = 1; t <= 86; ++t) leftCarTick();
        EXPECT_EQ(game.leftCar.doorsClosing, 0);
        // Dark grey is the colour of a lamp put out, so a single such pixel would mean that the
        // cycle had darkened a lamp this floor does not have.
        EXPECT_EQ(countColour(166, 174, e.lanternY - 2, e.lanternY + 2, Colour::darkGrey), 0) << "floor " << e.floor;
        EXPECT_EQ(countColour(317, 323, e.lampY - 3, e.lampY + 3, Colour::darkGrey), 0) << "floor " << e.floor;
    }
}

}  // namespace
