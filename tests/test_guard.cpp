// The robot guard on foot: placement, patrol, blink, capture, calling and
// boarding the cars.
#include <cstring>

#include "elevators/car.h"
#include "guard/guard.h"
#include "services/graphics.h"
#include "services/random.h"
#include "services/random_state.h"
#include "support/play_fixture.h"

namespace {

class GuardTest : public PlayTest {
protected:
    // Puts the guard in the hallway by setting its fields only; nothing is drawn. Exactly one
    // walking flag is set, and both car flags are cleared, so a test that wants a riding guard
    // must set its flag afterwards.
    void guardAt(int16_t floor, int16_t x, bool walkingLeft = true) {
        game.guardFloor = floor;
        game.guardX = x;
        game.guardY = static_cast<int16_t>(floorY(floor) + 37);
        game.guardWalkingLeft = walkingLeft;
        game.guardWalkingRight = !walkingLeft;
        // Turn points far beyond, so the patrol keeps walking.
        game.guardLeftTurnX = 0;
        game.guardRightTurnX = 640;
        game.guardInLeftCar = game.guardInRightCar = 0;
    }
    int lostPrompts() const { return pixelAt(240, 140) == Colour::red; }
};

// Which floors placeGuard may choose while some floor meets every rule.
bool allowed(int f, int pf, int left, int right) { return f != pf && f != left && f != right && std::abs(pf - f) >= 3; }

TEST_F(GuardTest, PlacementKeepsThreeFloorsFromThePlayerAndOffTheCars) {
    // The trial number is read as three base-7 digits for the player, the left car and the right
    // car: trial 299 gives player 5, left car 0 and right car 6. Floor index 0 is the top, and
    // higher indices lie lower.
    for (int trial = 0; trial < 300; ++trial) {
        startPlatform(host);
        // Starts each trial one number further into the random sequence, so the same floors are
        // not met by the same draws.
        for (int i = 0; i < trial; ++i) randomNumber();
        game.playerFloor = static_cast<int16_t>(trial % 7);
        game.leftCar.floor = static_cast<int16_t>((trial / 7) % 7);
        game.rightCar.floor = static_cast<int16_t>((trial / 49) % 7);
        const int pf = game.playerFloor, lf = game.leftCar.floor, rf = game.rightCar.floor;
        bool possible = false;
        for (int f = 0; f < 7; ++f) possible |= allowed(f, pf, lf, rf);
        // Some layouts leave no floor that meets every rule: with the player on 3 only 0 and 6 are
        // far enough, and a car may stand on each. How the rules then give way is pinned by the
        // next test.
        if (!possible) continue;
        placeGuard();
        const int gf = game.guardFloor;
        EXPECT_TRUE(allowed(gf, pf, lf, rf)) << "player " << pf << " cars " << lf << "," << rf << " guard " << gf;
        EXPECT_EQ(game.guardX, 200);
        EXPECT_EQ(game.guardY, floorY(gf) + 37);
    }
}

// The generator is never seeded: after `skip` numbers the next ones, taken
// modulo 7, run 3 4 6 5 1 5 4 3 2 4 2 5 1 3 5 2 1 2 0 ... from the start.
// Each draw is one try; the guard stands on the first floor that fits.
struct PlacementCase {
    const char* what;
    int skip;
    int16_t player, leftCar, rightCar;
    int16_t guard;
    long draws;
};

TEST_F(GuardTest, PlacementTakesTheFirstDrawnFloorThatFits) {
    // Worked through for the third case: the draws are 3, a car's floor; 4, 6 and 5, all within
    // two floors of the player on 6; then 1, which fits as the fifth try. In the fifth case 3 and
    // 4 are too near the player on 3, and 6 is taken although a car stands there, so the distance
    // rule holds even when the car rule does not.
    const PlacementCase cases[] = {
        {"the first draw fits", 0, 0, 1, 2, 3, 1},
        {"the first two draws are the cars' floors: the third", 0, 0, 3, 4, 6, 3},
        {"too near the player or on a car: five tries", 0, 6, 3, 2, 1, 5},
        {"only floor index 0 fits: twelve tries", 7, 3, 6, 1, 0, 12},
        {"the cars on the only far floors give way", 0, 3, 0, 6, 6, 3},
        {"the cars give way with the player on floor index 2", 4, 2, 5, 6, 5, 2},
        {"the cars give way with the player on floor index 4", 2, 4, 0, 1, 1, 3},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        startPlatform(host);
        for (int i = 0; i < c.skip; ++i) randomNumber();
        game.playerFloor = c.player;
        game.leftCar.floor = c.leftCar;
        game.rightCar.floor = c.rightCar;
        placeGuard();
        EXPECT_EQ(game.guardFloor, c.guard);
        // The counter includes the numbers skipped above, so they are taken off to leave the draws
        // of placeGuard alone.
        EXPECT_EQ(randomNumbersDrawn() - c.skip, c.draws);
        EXPECT_EQ(game.guardX, 200);
        EXPECT_EQ(game.guardY, floorY(c.guard) + 37);
    }
}

// In the first game both cars still report the top floor, so the guard is
// never put there; the player's floor is the draw before the guard's.
TEST_F(GuardTest, TheFirstGamePlacesThePlayerThenTheGuardOffTheTopFloor) {
    // With nothing skipped the player draws 3; the guard then draws 4, which is too near, and 6,
    // which fits, making three draws by both.
    const struct {
        int skip;
        int16_t player, guard;
        long draws;  // by both
    } cases[] = {{0, 3, 6, 3}, {4, 1, 5, 2}, {18, 0, 4, 4}};
    for (const auto& c : cases) {
        startPlatform(host);
        for (int i = 0; i < c.skip; ++i) randomNumber();
        game.leftCar.floor = game.rightCar.floor = kTopFloor;
        // The player must be placed first, because placeGuard measures its distance from
        // playerFloor.
        placePlayer();
        placeGuard();
        EXPECT_EQ(game.playerFloor, c.player) << "skip " << c.skip;
        EXPECT_EQ(game.guardFloor, c.guard) << "skip " << c.skip;
        EXPECT_EQ(randomNumbersDrawn() - c.skip, c.draws) << "skip " << c.skip;
    }
}

TEST_F(GuardTest, CatchesWithinNinetyNinePixelsOnItsFloorOnly) {
    struct CaptureCase {
        int16_t guardFloor, guardX, playerFloor, playerX;
        bool caught;
    };
    // The reach ends between 99 and 100 pixels on either side. In the last two cases the two are
    // only 4 pixels apart, but the guard stands outside the door columns 170 and 470 and catches
    // nobody.
    const CaptureCase cases[] = {
        {5, 300, 5, 399, true},  {5, 300, 5, 400, false}, {5, 300, 5, 201, true},  {5, 300, 5, 200, false},
        {5, 300, 4, 300, false}, {5, 168, 5, 172, false}, {5, 472, 5, 468, false},
    };
    for (const CaptureCase& c : cases) {
        // GoogleTest runs SetUp once per test, so the loop calls it again to give every case a new
        // game.
        SetUp();
        standAt(c.playerFloor, c.playerX);
        guardAt(c.guardFloor, c.guardX);
        // Answers the prompt that a capture brings up; the yes is what leaves gameActive at 0.
        host.answers = {charKey('y')};
        const int pauses = host.pauses;
        guardTick();
        EXPECT_EQ(game.gameActive, c.caught ? 0 : 1) << c.guardX << " vs " << c.playerX;
        EXPECT_EQ(host.pauses - pauses, c.caught ? 1 : 0) << "the one-second pause of a capture";
        if (c.caught) {
            // The red line at the lamp's height, from the guard to the player, below the prompt's box.
            const int y = floorY(c.guardFloor) + 34;
            EXPECT_EQ(pixelAt((c.guardX + c.playerX) / 2, y), Colour::lightRed);
        }
    }
}

TEST_F(GuardTest, TheLampBlinksOnEveryTenthCallInTheHallway) {
    standAt(3, 440);
    guardAt(3, 200);
    // 260 pixels from the guard, far beyond the reach of 99, so no capture disturbs the forty
    // calls.
    game.playerX = 460;  // out of reach
    game.guardLampColor = 10;
    // The count starts at 1 here, and the first change still falls on the tenth call; the list of
    // changes below depends on this start value.
    game.guardBlinkCount = 1;
    std::vector<int> changes;
    int16_t last = game.guardLampColor;
    for (int call = 1; call <= 40; ++call) {
        // The patrol may move the guard on each call, so it is put back before the next one.
        game.guardX = 200;  // stays in the hallway
        guardTick();
        if (game.guardLampColor != last) changes.push_back(call);
        last = game.guardLampColor;
        if (call == 10) {
            EXPECT_EQ(game.guardLampColor, 12) << "light green turns light red on the player's floor";
        }
        if (call == 20) {
            EXPECT_EQ(game.guardLampColor, 8);
        }
        if (call == 30) {
            EXPECT_EQ(game.guardLampColor, 12);
        }
    }
    EXPECT_EQ(changes, (std::vector<int>{10, 20, 30, 40}));

    // Away from the player's floor the lamp alternates green and dark.
    game.playerFloor = 0;
    game.playerY = 30;
    // The count runs on from the fortieth call above, which changed the lamp, so the next changes
    // fall on the tenth and twentieth calls here, indices 9 and 19.
    for (int call = 0; call < 20; ++call) {
        game.guardX = 200;
        guardTick();
        if (call == 9) {
            EXPECT_EQ(game.guardLampColor, 10);
        }
    }
    EXPECT_EQ(game.guardLampColor, 8);

    // Outside the hallway the count stands still.
    const int16_t count = game.guardBlinkCount, colour = game.guardLampColor;
    game.guardX = 168;
    // With both walking flags clear the guard cannot walk back into the hallway, and 25 calls
    // would be enough for two changes if the count were running.
    game.guardWalkingLeft = 0;
    game.guardWalkingRight = 0;
    for (int call = 0; call < 25; ++call) guardTick();
    EXPECT_EQ(game.guardBlinkCount, count);
    EXPECT_EQ(game.guardLampColor, colour);
}

TEST_F(GuardTest, ThePatrolWaitsAtItsTurnPointForARandomTurn) {
    guardAt(3, 200);
    // At 200 the guard is already past a left turn point of 201, so it stands still until a random
    // number turns it round.
    game.guardLeftTurnX = 201;  // as each game starts: waiting
    standAt(0, 440);
    int calls = 0;
    // The limit of 1000 calls makes a guard that never turns fail the next assertion instead of
    // hanging the test.
    while (game.guardWalkingLeft == 1 && calls < 1000) {
        guardTick();
        ++calls;
        ASSERT_EQ(game.guardX, 200);
    }
    ASSERT_EQ(game.guardWalkingRight, 1);
    EXPECT_TRUE(game.guardRightTurnX >= 331 && game.guardRightTurnX <= 380);
    const int16_t turn = game.guardRightTurnX;
    while (game.guardX <= turn) guardTick();
    // The guard walks two pixels a step from an even column, so it passes the turn point by one or
    // two: a turn at 341 ends at 342, and one at 340 ends at 342 as well.
    EXPECT_TRUE(game.guardX == turn + 1 || game.guardX == turn + 2);
    EXPECT_EQ(game.guardX % 2, 0);
}

TEST_F(GuardTest, OneFloorAboveThePlayerItPressesOnlyDown) {
    standAt(4, 440);
    guardAt(3, 320);
    guardTick();
    // The table is indexed by row, which is 7 minus the floor index: the guard's floor 3 is row 4.
    // The player on floor 4 is below it, so only the down call is set.
    EXPECT_EQ(game.callTable[4][downCall], 1);
    EXPECT_EQ(game.callTable[4][upCall], 0);
    // The button's lamp is fully lit: 7 by 7 pixels around column 320, where the guard stands.
    EXPECT_EQ(countColour(317, 323, 170, 176, Colour::yellow), 49);
}

TEST_F(GuardTest, WithThePlayersCarAtItsFloorItPressesBothAndHeadsForTheDoor) {
    // The designated initializers leave every member not named at its default, so this car differs
    // from a default one in floor and heading only.
    game.leftCar = Car{.floor = 3, .headingUp = 1};
    game.playerInLeftCar = 1;
    game.playerFloor = 3;
    game.playerX = 140;
    game.playerY = 177;
    guardAt(3, 320, false);
    guardTick();
    EXPECT_EQ(game.callTable[4][downCall], 1);
    EXPECT_EQ(game.callTable[4][upCall], 1);
    // guardAt had put this turn point at 0; it now lies at the left door, behind which the
    // player's car stands.
    EXPECT_EQ(game.guardLeftTurnX, 170);

    // At the top floor there is no UP button to press.
    SetUp();
    game.leftCar = Car{.floor = 0, .headingUp = 1};
    game.playerInLeftCar = 1;
    game.playerFloor = 0;
    game.playerX = 140;
    game.playerY = 27;
    guardAt(0, 320);
    guardTick();
    // Floor index 0 is row 7.
    EXPECT_EQ(game.callTable[7][downCall], 1);
    EXPECT_EQ(game.callTable[7][upCall], 0);
}

TEST_F(GuardTest, BothCarsHereTheRightIsTriedFirst) {
    standAt(6, 440);
    guardAt(2, 300);
    game.leftCar = Car{.floor = 2, .headingDown = 1};
    game.rightCar = Car{.floor = 2, .headingDown = 1};
    guardTick();
    // guardAt left the turn points at 0 and 640, so both values come from this one call: each has
    // moved to the door on its side.
    EXPECT_EQ(game.guardLeftTurnX, 170);
    EXPECT_EQ(game.guardRightTurnX, 470);
}

TEST_F(GuardTest, BoardsOnlyAtTheDoorAndOnlyWithTheDoorsWiderThanFour) {
    struct BoardCase {
        int16_t x, step;
        bool boards;
    };
    // The first two cases hold the guard at the door and differ by one step of the doors, 5
    // against 4. In the third the doors are wide enough, but the guard is one stride short of
    // column 170.
    const BoardCase cases[] = {{170, 5, true}, {170, 4, false}, {172, 30, false}, {170, 66, true}};
    for (const BoardCase& c : cases) {
        SetUp();
        standAt(6, 440);
        guardAt(2, c.x);
        game.leftCar = Car{.floor = 2, .step = c.step, .doorsOpen = 1, .ready = 1, .headingDown = 1};
        // Set to dark, so the light green expected below cannot be the guard's own lamp colour
        // carried into the car.
        game.guardLampColor = 8;
        guardTick();
        EXPECT_EQ(game.guardInLeftCar, c.boards ? 1 : 0) << "x " << c.x << " step " << c.step;
        if (c.boards) {
            EXPECT_EQ(game.guardX, 140);
            // The guard rides three pixels higher than it walks: floor index 2 has its top at 100,
            // which gives 134 in the car and 137 in the hallway.
            EXPECT_EQ(game.guardY, 134);
            EXPECT_EQ(game.guardWalkingLeft + game.guardWalkingRight, 0);
            EXPECT_EQ(countColour(139, 141, 127, 133, Colour::lightGreen), 21) << "drawn with the green lamp";
        }
    }
}

TEST_F(GuardTest, ZapsARiderFromTheHallwayOnlyWithTheDoorsWiderThanTen) {
    // The two steps on either side of the limit; everything else is the same.
    for (int16_t step : {10, 11}) {
        SetUp();
        game.rightCar = Car{.floor = 3, .step = step, .doorsOpen = 1, .ready = 1, .headingUp = 1};
        game.playerInRightCar = 1;
        game.playerFloor = 3;
        game.playerX = 500;
        game.playerY = 177;
        guardAt(3, 470, false);
        host.answers = {charKey('y')};
        guardTick();
        EXPECT_EQ(game.gameActive, step > 10 ? 0 : 1) << "step " << step;
        if (step > 10) {
            // 39 columns by 38 rows, so no part of the player or the guard may remain in the
            // doorway.
            EXPECT_EQ(countColour(481, 519, 159, 196, Colour::black), area(481, 519, 159, 196))
                << "the doors flash and go black";
        }
    }
}

TEST_F(GuardTest, ACaptureAfterYesInTheSameTickShowsNoSecondPrompt) {
    standAt(3, 400);
    guardAt(3, 350);
    // Only one key is queued, so a second prompt in the same tick would find no answer waiting.
    host.answers = {charKey('y')};
    tick();  // the first call catches; the second catches again
    EXPECT_EQ(game.gameActive, 0);
    EXPECT_TRUE(host.answers.empty());
    EXPECT_EQ(host.pauses, 4 + 2) << "four pauses of the tick and two one-second captures";
}

}  // namespace
