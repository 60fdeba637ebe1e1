// The player's placement, walking steps and keyboard commands of play.
#include <cstring>
#include <vector>

#include "elevators/car.h"
#include "services/graphics.h"
#include "services/random.h"
#include "support/play_fixture.h"

namespace {

// Colours of the pixels of a pose drawn alone at (x, y): used to tell which
// pose is on the screen.
bool showsPose(Pose pose, int16_t x, int16_t y, int colour) {
    // The copy of the screen is needed because the pose is drawn on the real one; the game is
    // copied too, since drawPlayer takes its place from playerX and playerY. Both are put back
    // before returning, so a check leaves the test's state as it was.
    const auto saved = softwareScreen();
    const GameState savedGame = game;
    std::memset(softwareScreen().pixel, 0, sizeof saved.pixel);
    game.playerX = x;
    game.playerY = y;
    drawPlayer(pose, 15);
    bool match = true;
    // The box is 13 by 20 pixels round the figure and is not clipped, so x must be at least 6 and
    // y at least 2.
    for (int yy = y - 2; yy <= y + 17; ++yy)
        for (int xx = x - 6; xx <= x + 6; ++xx) {
            const bool inPose = pixelAt(xx, yy) == Colour::white;
            const bool onScreen = saved.pixel[yy][xx] == colour;
            // The match has to hold both ways: a missing pixel of the pose fails, and so does an
            // extra pixel of that colour inside the box.
            if (inPose != onScreen) match = false;
        }
    softwareScreen() = saved;
    game = savedGame;
    return match;
}

class PlacementTest : public GameTest {};

TEST_F(PlacementTest, ThePlayerStartsAtX440OnTheFloorOfTheNextRandomNumber) {
    for (int draws = 0; draws < 12; ++draws) {
        startPlatform(host);
        for (int i = 0; i < draws; ++i) randomNumber();
        // A second host runs the same sequence to learn which number comes after the given draws,
        // without using it up for the run under test. This relies on startPlatform beginning the
        // random sequence again.
        const int expected = [&] {
            static HeadlessHost h;
            startPlatform(h);
            for (int i = 0; i < draws; ++i) randomNumber();
            return randomNumber() % 7;
        }();
        startPlatform(host);
        for (int i = 0; i < draws; ++i) randomNumber();
        placePlayer();
        EXPECT_EQ(game.playerFloor, expected);
        EXPECT_EQ(game.playerX, 440);
        EXPECT_EQ(game.playerY, floorY(expected) + 30);
        EXPECT_TRUE(showsPose(Pose::standing, 440, game.playerY, Colour::white));
    }
    // 346 is the first number: floor index 3.
    startPlatform(host);
    placePlayer();
    EXPECT_EQ(game.playerFloor, 346 % 7);
}

// The expected frames follow x in a cycle of 8 pixels: 442 is 2 modulo 8 and shows walkRight2, 444
// is 4 and shows walkRight3. So 300, also 4 modulo 8, shows walkRight3 at the end of the test.
TEST_F(PlacementTest, StepsShowTheWalkFramesInOrderEitherWay) {
    // Set once for both walks, so the test counts on startPlatform leaving playerY alone.
    game.playerY = 330;
    struct Walk {
        void (*step)();
        int xs[4];
        Pose frames[4];
    };
    const Walk walks[] = {
        {stepPlayerLeft, {438, 436, 434, 432}, {Pose::walkLeft1, Pose::walkLeft2, Pose::walkLeft3, Pose::walkLeft4}},
        {stepPlayerRight,
         {442, 444, 446, 448},
         {Pose::walkRight2, Pose::walkRight3, Pose::walkRight4, Pose::walkRight1}},
    };
    for (const Walk& w : walks) {
        startPlatform(host);
        game.playerX = 440;
        // Gives the first step an earlier figure to erase.
        drawPlayer(Pose::standing, 15);
        for (int i = 0; i < 4; ++i) {
            w.step();
            EXPECT_EQ(game.playerX, w.xs[i]);
            EXPECT_TRUE(showsPose(w.frames[i], game.playerX, 330, Colour::white)) << "step " << i + 1;
            // Nothing of the earlier figures is left beside it.
            EXPECT_EQ(countColour(0, 639, 0, 349, Colour::white),
                      countColour(w.xs[i] - 6, w.xs[i] + 6, 328, 347, Colour::white));
        }
    }
    // A left step then a right step leaves no trace of the first figure.
    startPlatform(host);
    game.playerX = 300;
    stepPlayerLeft();
    stepPlayerRight();
    EXPECT_TRUE(showsPose(Pose::walkRight3, 300, 330, Colour::white));
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::white), countColour(294, 306, 328, 347, Colour::white));
}

class PlayerTest : public PlayTest {};

// One key sets the walking flag and later ticks need no key. From 180 the five ticks reach 170
// with the flag still 1; it takes a sixth tick, which finds no room, to clear it and show the
// standing pose.
TEST_F(PlayerTest, AWalkGoesOnByItselfAndStopsAtTheHallwayEnds) {
    standAt(3, 180);
    tickWith(kLeftKey);
    EXPECT_EQ(game.playerX, 178);
    ticks(4);
    EXPECT_EQ(game.playerX, 170);
    EXPECT_EQ(game.playerWalkingLeft, 1);
    tick();  // no room left: stand
    EXPECT_EQ(game.playerX, 170);
    EXPECT_EQ(game.playerWalkingLeft, 0);
    EXPECT_TRUE(showsPose(Pose::standing, 170, 180, Colour::white));
    ticks(3);
    EXPECT_EQ(game.playerX, 170) << "a walk never boards a car";

    standAt(3, 460);
    tickWith(kRightKey);
    ticks(4);
    EXPECT_EQ(game.playerX, 470);
    tick();
    EXPECT_EQ(game.playerWalkingRight, 0);
    EXPECT_TRUE(showsPose(Pose::standing, 470, 180, Colour::white));
}

TEST_F(PlayerTest, ADigitInTheHallwayPausesTheWalkForOneTick) {
    standAt(3, 400);
    tickWith(kLeftKey);
    tickWith(charKey('5'));
    EXPECT_EQ(game.playerX, 398);
    EXPECT_EQ(game.playerWalkingLeft, 1);
    // Outside a car a digit must not enter a request anywhere in the table.
    for (const auto& row : game.callTable)
        for (auto flag : row) EXPECT_EQ(flag, 0);
    tick();
    EXPECT_EQ(game.playerX, 396);
    tickWith(charKey('q'));  // not a key of play: the walk goes on
    EXPECT_EQ(game.playerX, 394);
}

// Floor index 0 is the top and 6 the bottom, so UP at 0 and DOWN at 6 register nothing and light
// no lamp. The walk still stops and the arm is still raised.
TEST_F(PlayerTest, UpAndDownAtThePanelCallACar) {
    struct PanelCase {
        int16_t floor;
        Keystroke key;
        int column;
        bool registers;
    };
    const PanelCase cases[] = {
        {3, kUpKey, upCall, true},      {3, kDownKey, downCall, true}, {0, kUpKey, upCall, false},
        {6, kDownKey, downCall, false}, {0, kDownKey, downCall, true}, {6, kUpKey, upCall, true},
    };
    for (const PanelCase& c : cases) {
        // Starts each case afresh; otherwise a call or a lit lamp from the case before could be
        // counted.
        SetUp();
        standAt(c.floor, 324);
        tickWith(kLeftKey);  // walking toward the panel's middle
        tickWith(c.key);
        EXPECT_EQ(game.playerWalkingLeft, 0);
        EXPECT_TRUE(showsPose(Pose::armRaised, 322, static_cast<int16_t>(floorY(c.floor) + 30), 15));
        EXPECT_EQ(game.callTable[callRow(c.floor)][c.column], c.registers ? 1 : 0) << "floor " << c.floor;
        const int lampTop = floorY(c.floor) + (c.column == upCall ? 12 : 20);
        // A lit lamp is a full square of 7 by 7 pixels, 49; for UP at floor index 3 it covers rows
        // 162 to 168.
        EXPECT_EQ(countColour(317, 323, lampTop, lampTop + 6, Colour::yellow), c.registers ? 49 : 0)
            << "floor " << c.floor;
    }
}

TEST_F(PlayerTest, UpTakesTheGemAndColoursTheFigure) {
    standAt(2, 264);
    tickWith(kLeftKey);
    tickWith(kUpKey);  // at 262, over the gem
    EXPECT_EQ(game.gemTaken[2], 1);
    EXPECT_EQ(game.playerColor, 11);
    // These rows end just above the box of the figure, which starts at row 128, so the raised arm
    // cannot disturb the count.
    EXPECT_EQ(countColour(257, 303, 121, 127, Colour::black), area(257, 303, 121, 127)) << "the gem is gone";
    EXPECT_TRUE(showsPose(Pose::armRaised, 262, 130, Colour::lightCyan));
    EXPECT_EQ(game.allGemsTaken, 0);

    // Over a taken gem UP only stops the player, in the colour it has.
    tickWith(kRightKey);
    tickWith(kLeftKey);
    tickWith(kUpKey);
    EXPECT_EQ(game.playerX, 262);
    EXPECT_TRUE(showsPose(Pose::standing, 262, 130, Colour::lightCyan));
    EXPECT_EQ(game.playerColor, 11);

    // DOWN over a gem never takes it.
    standAt(4, 260);
    tickWith(kDownKey);
    EXPECT_EQ(game.gemTaken[4], 0);
    EXPECT_EQ(countColour(257, 263, 221, 227, Colour::lightMagenta), 25);
}

// The floors are visited without a new SetUp, because the gems taken must add up: the flag stays 0
// through index 5 and turns 1 at index 6. The figure takes the colour of the latest gem.
TEST_F(PlayerTest, TheSeventhGemSetsAllGemsTaken) {
    for (int16_t f = 0; f < 7; ++f) {
        standAt(f, 260);
        tickWith(kUpKey);
        EXPECT_EQ(game.allGemsTaken, f == 6 ? 1 : 0);
        EXPECT_EQ(game.playerColor, gemColour(f));
        EXPECT_EQ(countColour(257, 263, floorY(f) + 21, floorY(f) + 27, gemColour(f)), 0) << "the gem is gone";
    }
}

// The left car opening at floor index 3 with the player waiting at x 170.
class BoardingTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        standAt(3, 170);
        game.leftCar = Car{.floor = 3, .step = 0, .doorsOpen = 1, .ready = 1, .headingUp = 1};
    }
};

// The car moves before the player within a tick, so a key is judged against the step the car has
// just reached. A refused key leaves the player at 170.
TEST_F(BoardingTest, BoardingNeedsTheDoorsOpenWiderThanFour) {
    ticks(3);            // the car runs opening steps 0, 1, 2
    tickWith(kLeftKey);  // step 3 runs first in the tick: the player sees step 4
    EXPECT_EQ(game.playerInLeftCar, 0);
    EXPECT_EQ(game.playerX, 170);
    tickWith(kLeftKey);  // step 4 runs: the player sees step 5
    EXPECT_EQ(game.playerInLeftCar, 1);
    EXPECT_EQ(game.playerX, 140);
    EXPECT_EQ(game.playerY, 177);
    EXPECT_EQ(game.playerWalkingLeft + game.playerWalkingRight, 0);
}

TEST_F(BoardingTest, LeavingNeedsTheDoorsOpenWiderThanSevenAndWalksAway) {
    ticks(4);
    tickWith(kLeftKey);  // boards at step 5
    // The later checks mean nothing if the player did not board.
    ASSERT_EQ(game.playerInLeftCar, 1);
    tickWith(kRightKey);  // the player sees step 6
    tickWith(kRightKey);  // step 7: not wider than seven
    EXPECT_EQ(game.playerInLeftCar, 1);
    EXPECT_EQ(game.playerX, 140);
    tickWith(kRightKey);  // step 8
    EXPECT_EQ(game.playerInLeftCar, 0);
    // Leaving and the first walking step happen in the same tick: 172 + 2 = 174.
    EXPECT_EQ(game.playerX, 174) << "out at 172 and one step on";
    EXPECT_EQ(game.playerY, 180);
    EXPECT_EQ(game.playerWalkingRight, 1);
    tick();
    EXPECT_EQ(game.playerX, 176);
}

TEST_F(PlayerTest, LeavingTheRightCarWalksLeft) {
    game.rightCar = Car{.floor = 3, .step = 30, .doorsOpen = 1, .ready = 1, .headingDown = 1};
    game.playerInRightCar = 1;
    game.playerX = 500;
    game.playerY = 177;
    tickWith(kLeftKey);
    EXPECT_EQ(game.playerInRightCar, 0);
    // The mirror of the left car's 174: each is four pixels inside its end of the hallway, 170 or
    // 470.
    EXPECT_EQ(game.playerX, 466);
    EXPECT_EQ(game.playerWalkingLeft, 1);
}

TEST_F(PlayerTest, ARideFromFloorIndexFiveToTwo) {
    standAt(5, 170);
    game.leftCar = Car{.floor = 5, .step = 10, .doorsOpen = 1, .ready = 1, .headingUp = 1};
    tickWith(kLeftKey);
    ASSERT_EQ(game.playerInLeftCar, 1);
    tickWith(charKey('5'));  // floor number 5 is floor index 2
    EXPECT_EQ(game.callTable[5][leftCarRequest], 1);
    EXPECT_EQ(countColour(105, 112, 120, 127, Colour::yellow), 64) << "the request lamp is lit";
    std::vector<int> jumps;
    int lastFloor = game.playerFloor;
    // The limit of 600 ticks keeps a car that does not arrive from hanging the test.
    for (int t = 0; t < 600 && game.playerInLeftCar == 1; ++t) {
        // The floor has to be checked as well, since the doors also stand wide at floor index 5,
        // where RIGHT would end the ride before it began.
        const bool wide = doorsWiderThan(game.leftCar, 7) && game.leftCar.floor == 2;
        tickWith(wide ? kRightKey : Keystroke{});
        if (game.playerFloor != lastFloor) {
            jumps.push_back(game.playerFloor);
            lastFloor = game.playerFloor;
        }
    }
    // The player's floor follows the car through each floor in turn, with no skip and no repeat.
    EXPECT_EQ(jumps, (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(game.playerInLeftCar, 0);
    EXPECT_EQ(game.playerFloor, 2);
    EXPECT_EQ(game.playerY, 130);
    EXPECT_EQ(game.callTable[5][leftCarRequest], 0);
}

// Digit 4 names floor index 3, where the car already stands with its doors open; the request is
// entered and its 8 by 8 lamp lit all the same.
TEST_F(PlayerTest, ADigitInACarRequestsEvenItsOwnFloor) {
    game.rightCar = Car{.floor = 3, .step = 30, .doorsOpen = 1, .ready = 1, .headingDown = 1};
    game.playerInRightCar = 1;
    game.playerX = 500;
    game.playerY = 177;
    tickWith(charKey('4'));
    EXPECT_EQ(game.callTable[4][rightCarRequest], 1);
    EXPECT_EQ(countColour(528, 535, 170, 177, Colour::yellow), 64);
}

}  // namespace
