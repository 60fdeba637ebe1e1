// The robot guard riding a car: the floors it asks for, when it steps out,
// and the zap of a player who shares its car.
#include <algorithm>
#include <string>

#include "elevators/car.h"
#include "elevators/dispatcher.h"
#include "guard/guard.h"
#include "scene/shaft.h"
#include "services/graphics.h"
#include "support/play_fixture.h"

namespace {

// Sets up the shared scene: the guard in one car, the player in the other or in the hallway, and
// the requests of the guard's car read back from the call table. The helpers write the game state
// directly, so a test can put a car at any floor, door step and direction without running it
// there.
class GuardRidingTest : public PlayTest {
protected:
    // The guard rides the left car standing at floor gf.
    void rideLeftCar(int16_t gf, Car car) {
        // The car is a copy, so the constants below can be used at any floor without being
        // changed.
        car.floor = gf;
        game.leftCar = car;
        game.guardInLeftCar = 1;
        game.guardFloor = gf;
        game.guardX = 140;
        // 34 below the floor's top in a car, against 37 in the hallway.
        game.guardY = static_cast<int16_t>(floorY(gf) + 34);
        game.guardWalkingLeft = game.guardWalkingRight = 0;
    }
    void playerRidesRightCar(int16_t pf, Car car) {
        car.floor = pf;
        game.rightCar = car;
        // The figure is erased before the position fields are overwritten below.
        erasePlayer(8);
        game.playerInRightCar = 1;
        game.playerFloor = pf;
        game.playerX = 500;
        game.playerY = static_cast<int16_t>(floorY(pf) + 27);
    }
    static std::vector<int> requestedFloors() {
        std::vector<int> floors;
        // Rows count up from the bottom while floor indices count down from the top, so going from
        // row 7 to row 1 lists the floors in ascending order. The expected lists must be sorted
        // the same way.
        for (int row = 7; row >= 1; --row)
            if (game.callTable[row][leftCarRequest]) floors.push_back(floorOfRow(row));
        return floors;
    }
};

const Car kResting{.headingUp = 1};
const Car kOpenWide{.step = 30, .doorsOpen = 1, .headingUp = 1};
// The moving cars also clear ready, and their heading matches their movement.
const Car kGoingUp{.movingUp = 1, .ready = 0, .headingUp = 1};
const Car kGoingDown{.movingDown = 1, .ready = 0, .headingDown = 1};

// One ride of the guard in its own car at floor gf while the player's car is at floor pf. A higher
// index is a lower floor, so pf above gf means that the player is below.
struct RequestCase {
    const char* rule;
    int16_t gf;
    Car own;
    int16_t pf;
    Car other;
    std::vector<int> before;  // floor indices already requested in the guard's car
    std::vector<int> after;
};

TEST_F(GuardRidingTest, RequestsTowardThePlayerInTheOtherCar) {
    // Worked through for the cars that meet: from floor 2 going down, with the player coming up
    // from 4, the guard asks for 3, the next floor on its way. With the player already on 3 that
    // stop would come too late, and it asks for the bottom floor, 6. Going up from 5 with the
    // player coming down from 2, it asks for 4.
    const RequestCase cases[] = {
        {"the player's car stands at the guard's floor: ask for it", 3, kResting, 3, kResting, {}, {3}},
        {"the player's car is leaving the guard's floor: ask nothing", 3, kResting, 3, kGoingUp, {}, {}},
        {"going down, the player's car comes up from two floors below: stop one floor on",
         2,
         kGoingDown,
         4,
         kGoingUp,
         {},
         {3}},
        {"going down, the player's car comes up from three floors below: stop one floor on",
         2,
         kGoingDown,
         5,
         kGoingUp,
         {6},
         {3, 6}},
        {"going down with the player above and nothing asked below: stop one floor on",
         3,
         kGoingDown,
         1,
         kGoingUp,
         {},
         {4}},
        {"the player's car one floor below is too near to stop for: all the way down",
         2,
         kGoingDown,
         3,
         kGoingUp,
         {},
         {6}},
        {"going up, the player's car comes down from three floors above: stop one floor on",
         5,
         kGoingUp,
         2,
         kGoingDown,
         {},
         {4}},
        {"going up with the player below and nothing asked above: all the way down",
         2,
         kGoingUp,
         4,
         kGoingDown,
         {},
         {6}},
        {"going up with the player below and a request beyond the next floor: stop one floor on",
         4,
         kGoingUp,
         6,
         kGoingDown,
         {1},
         {1, 3}},
        {"nothing asked and the player lower: all the way down", 1, kResting, 3, kResting, {}, {6}},
        {"nothing asked and the player higher: all the way up", 5, kResting, 2, kResting, {}, {0}},
        {"a request already set: nothing more", 5, kResting, 2, kResting, {6}, {6}},
    };
    for (const RequestCase& c : cases) {
        SetUp();
        rideLeftCar(c.gf, c.own);
        playerRidesRightCar(c.pf, c.other);
        // Written straight into the table without lighting a lamp, which is how the lamp check
        // below tells an old request from a new one.
        for (int f : c.before) game.callTable[callRow(f)][leftCarRequest] = 1;
        // Called directly rather than through guardTick, so only the riding rules act on the
        // table.
        guardRide(kLeftShaft);
        EXPECT_EQ(requestedFloors(), c.after) << c.rule;
        for (int f : c.after) {
            const bool isNew = std::find(c.before.begin(), c.before.end(), f) == c.before.end();
            // Yellow shows that the guard pressed the button in this call; an earlier request
            // keeps the dark grey it was given no light over.
            EXPECT_EQ(pixelAt(108, floorY(f) + 24), isNew ? Colour::yellow : Colour::darkGrey)
                << c.rule << ": lamp of floor " << f;
        }
        EXPECT_EQ(game.guardInLeftCar, 1) << c.rule;
    }
}

struct LeaveCase {
    const char* rule;
    int16_t gf;
    Car own;
    int16_t pf;
    Car other;
    std::vector<int> requested;
    bool leaves;
};

TEST_F(GuardRidingTest, StepsOutToMeetThePlayer) {
    // This one is for the player's car, standing open at the guard's floor. The narrow one below
    // is the guard's own, exactly at step 10 where wider than ten is needed.
    const Car kOpenHere{.step = 20, .doorsOpen = 1, .headingUp = 1};
    const Car kOpenNarrow{.step = 10, .doorsOpen = 1, .headingUp = 1};
    // The rules weigh distance and direction. A car coming up from two floors below draws the
    // guard out, but not one from four. Without such a meeting the guard leaves when its car is
    // bound away from the player: at floor 3 with a request for 1 and the player on 5.
    const LeaveCase cases[] = {
        {"the player's car comes up from two floors below", 2, kOpenWide, 4, kGoingUp, {}, true},
        {"a car coming up from four floors below is too far", 2, kOpenWide, 6, kGoingUp, {}, false},
        {"the player's car comes down from one floor above", 3, kOpenWide, 2, kGoingDown, {}, true},
        {"the player's car stands open at the guard's floor", 3, kOpenWide, 3, kOpenHere, {}, true},
        {"the player's car at rest with closed doors at the guard's floor keeps the guard in",
         3,
         kOpenWide,
         3,
         kResting,
         {},
         false},
        {"a request above while the player is below", 3, kOpenWide, 5, kResting, {1}, true},
        {"a request below while the player is above", 3, kOpenWide, 1, kResting, {5}, true},
        {"the requests lie toward the player: stay", 3, kOpenWide, 5, kResting, {5}, false},
        {"doors not wider than ten: stay", 3, kOpenNarrow, 5, kResting, {1}, false},
    };
    for (const LeaveCase& c : cases) {
        SetUp();
        rideLeftCar(c.gf, c.own);
        playerRidesRightCar(c.pf, c.other);
        for (int f : c.requested) game.callTable[callRow(f)][leftCarRequest] = 1;
        // guardTick also walks the guard once it is out, so it ends one stride beyond the door, at
        // 172 instead of 170.
        guardTick();
        EXPECT_EQ(game.guardInLeftCar, c.leaves ? 0 : 1) << c.rule;
        if (c.leaves) {
            EXPECT_EQ(game.guardX, 172) << c.rule << ": out at 170 and one step on";
            EXPECT_EQ(game.guardY, floorY(c.gf) + 37);
            // Coming out of the left car it can only walk right, and its turn point is set to the
            // right door at 470.
            EXPECT_EQ(game.guardWalkingRight, 1);
            EXPECT_EQ(game.guardRightTurnX, 470);
        }
    }
}

TEST_F(GuardRidingTest, ThePlayerInTheHallwayIsAskedForInTheCarsDirection) {
    struct HallwayCase {
        const char* what;
        int16_t gf;
        Car own;
        int16_t pf;
        std::vector<int> before, after;
    };
    const Car kUpHere{.headingUp = 1}, kDownHere{.headingDown = 1};
    // A request is made when the player's floor lies in the direction the car is heading. An
    // existing request stops that at a distance of three floors, from 4 to 1, but not at one, from
    // 4 to 3.
    const HallwayCase cases[] = {
        {"heading up, the player above", 4, kUpHere, 1, {}, {1}},
        {"heading up, the player below: not on the way", 2, kUpHere, 5, {}, {}},
        {"heading down, the player below", 2, kDownHere, 5, {}, {5}},
        {"three floors away with another request: nothing", 4, kUpHere, 1, {3}, {3}},
        {"one floor away, another request: asked all the same", 4, kUpHere, 3, {0}, {0, 3}},
        {"on the guard's own floor, whatever the heading", 3, kDownHere, 3, {}, {3}},
    };
    for (const HallwayCase& c : cases) {
        SetUp();
        rideLeftCar(c.gf, c.own);
        // The player waits in the hallway here, in neither car, so these are the hallway rules and
        // not those for a player who rides.
        standAt(c.pf, 400);
        for (int f : c.before) game.callTable[callRow(f)][leftCarRequest] = 1;
        guardRide(kLeftShaft);
        EXPECT_EQ(requestedFloors(), c.after) << c.what;
    }
    // On its floor, it steps out once the doors are open wider than ten.
    SetUp();
    // Step 11 is the first step wider than ten.
    rideLeftCar(3, Car{.step = 11, .doorsOpen = 1, .headingDown = 1});
    // 268 pixels from where the guard ends, outside its reach, so the tick shows the step out and
    // no capture.
    standAt(3, 440);
    guardTick();
    EXPECT_EQ(game.guardInLeftCar, 0);
    EXPECT_EQ(game.guardX, 172);
}

TEST_F(GuardRidingTest, LeavingTheRightCarWalksLeftTowardTheOtherDoor) {
    // The mirror image of leaving the left car: out at 470, one stride left to 468, and from the
    // riding height of 184 down to the walking height of 187.
    game.rightCar = Car{.floor = 3, .step = 30, .doorsOpen = 1, .headingDown = 1};
    game.guardInRightCar = 1;
    game.guardFloor = 3;
    game.guardX = 500;
    game.guardY = 184;
    game.guardWalkingLeft = game.guardWalkingRight = 0;
    // A rider is drawn with the green lamp whatever this holds, so light red in the hallway shows
    // that the field was kept during the ride.
    game.guardLampColor = 12;
    // Again 268 pixels away, beyond the reach of a capture.
    standAt(3, 200);
    guardTick();
    EXPECT_EQ(game.guardInRightCar, 0);
    EXPECT_EQ(game.guardX, 468);
    EXPECT_EQ(game.guardY, 187);
    EXPECT_EQ(game.guardWalkingLeft, 1);
    EXPECT_EQ(game.guardLeftTurnX, 170);
    EXPECT_EQ(countColour(467, 469, 180, 186, Colour::lightRed), 21) << "its own lamp colour again";
    // All 100 pixels, 5 columns by 20 rows around the guard's old place at 500, must be black.
    EXPECT_EQ(countColour(498, 502, 175, 194, Colour::black), area(498, 502, 175, 194))
        << "nothing left of it in the car";
}

TEST_F(GuardRidingTest, APlayerWhoStepsIntoTheGuardsCarIsZapped) {
    rideLeftCar(4, Car{.step = 40, .doorsOpen = 1, .headingUp = 1});
    // The guard is already in this car; setting the flag and the position stands in for the player
    // walking through the open doors.
    game.playerInLeftCar = 1;
    game.playerFloor = 4;
    game.playerX = 140;
    game.playerY = 227;
    host.answers = {charKey('y')};
    const int pauses = host.pauses;
    guardTick();
    EXPECT_EQ(game.gameActive, 0);
    EXPECT_EQ(host.pauses - pauses, 1);
    // The same 39 by 38 pixels as in a zap from the hallway, here at floor index 4, whose top is
    // at 200.
    EXPECT_EQ(countColour(121, 159, 209, 246, Colour::black), area(121, 159, 209, 246))
        << "the door area flashed and was left black";
    EXPECT_EQ(pixelAt(140, 220), Colour::black);
}

TEST_F(GuardRidingTest, TheOpeningDoorsShowTheGuardAgainAtStepThree) {
    rideLeftCar(2, Car{.step = 0, .doorsOpen = 1, .headingUp = 1});
    standAt(6, 440);
    // Dark, so the green lamp checked below cannot have come from this field.
    game.guardLampColor = 8;
    for (int t = 0; t < 3; ++t) leftCarTick();  // steps 0, 1, 2 paint the middle columns black
    EXPECT_EQ(countColour(138, 142, 125, 144, Colour::lightGrey), 0);
    // The doors have reached step 3 after the three ticks, and this call draws the guard again
    // over the blackened columns.
    guardRide(kLeftShaft);
    EXPECT_EQ(countColour(139, 141, 127, 133, Colour::lightGreen), 21) << "always the green lamp in a car";
    // The light grey of the figure covers 47 of the 100 pixels in this block; the check before the
    // call found none.
    EXPECT_EQ(countColour(138, 142, 125, 144, Colour::lightGrey), 47);
}

}  // namespace
