// The two car controllers deciding from the call table, as scenarios: a
// start state, calls, and what each car is doing at given ticks.
#include <functional>
#include <ostream>
#include <string>

#include "elevators/call_table.h"
#include "elevators/car.h"
#include "elevators/dispatcher.h"
#include "scene/building.h"
#include "scene/shaft.h"
#include "support/case_name.h"
#include "support/game_fixture.h"

namespace {

// Runs both car controllers over a call table filled in by hand and checks each car's floor,
// motion, heading and lantern at chosen ticks. A Scenario holds the starting cars, the calls and
// the Expect rows; the one parameterised test copies it into game, then ticks left before right
// until the last expected tick. Lantern colours are read from the screen, so the building is drawn
// first. In the data, floor index 0 is the top and a call's row is 7 minus the floor index.
enum class Doing { resting, goingUp, goingDown, opening, closing };

// Movement is tested before the doors, so a car with a movement flag set counts as moving whatever
// its door flags say. Resting means that all four flags are 0; the heading plays no part.
Doing doing(const Car& c) {
    if (c.movingUp) return Doing::goingUp;
    if (c.movingDown) return Doing::goingDown;
    if (c.doorsOpen) return Doing::opening;
    if (c.doorsClosing) return Doing::closing;
    return Doing::resting;
}

struct Expect {
    int tick;
    char car;  // 'L' or 'R'
    int floor;
    Doing what;
    char heading;  // 'U' or 'D'
    int lantern;   // colour of the lantern of the car's heading at its floor, or -1 not checked
};

struct Scenario {
    const char* name;
    Car left, right;
    std::vector<std::pair<int, int>> calls;  // (row, column) set before tick 1
    std::vector<Expect> expect;
    // When empty it is skipped; otherwise it runs after both cars' ticks and before that tick's
    // Expect rows.
    std::function<void(int tick)> after = nullptr;  // extra checks after each tick
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Scenario's namespace;
// failures then print the name instead of raw bytes.
void PrintTo(const Scenario& sc, std::ostream* out) { *out << sc.name; }

const Car kLeftStart{.floor = 0, .headingUp = 1};
const Car kRightStart{.floor = 6, .headingDown = 1};

Car at(int16_t floor, char heading) {
    return Car{.floor = floor, .headingUp = int16_t(heading == 'U'), .headingDown = int16_t(heading == 'D')};
}

// The UP lantern is sampled 10 rows below floorY of the car's current floor, the DOWN one 20 rows
// below.
int lanternColour(const Shaft& side, const Car& car, char heading) {
    const int a = side.car.lanternLeft, y0 = floorY(car.floor);
    return heading == 'U' ? pixelAt(a + 4, y0 + 10) : pixelAt(a + 4, y0 + 20);
}

class DispatcherTest : public GameTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(DispatcherTest, CarsServeTheCallTable) {
    const Scenario& sc = GetParam();
    drawBuilding();
    game.leftCar = sc.left;
    game.rightCar = sc.right;
    // Flags are written straight into the table, which lights no call lamp; a case that looks at a
    // lamp draws it itself.
    for (auto [row, column] : sc.calls) game.callTable[row][column] = 1;
    int last = 0;
    for (const Expect& e : sc.expect) last = std::max(last, e.tick);
    for (int t = 1; t <= last; ++t) {
        // The left car decides first, so the right one meets the table and the left car's record
        // as already changed in this tick.
        leftCarTick();
        rightCarTick();
        if (sc.after) sc.after(t);
        for (const Expect& e : sc.expect) {
            if (e.tick != t) continue;
            const Car& car = e.car == 'L' ? game.leftCar : game.rightCar;
            const std::string where = std::string(sc.name) + ", car " + e.car + ", tick " + std::to_string(t);
            EXPECT_EQ(car.floor, e.floor) << where;
            EXPECT_EQ(doing(car), e.what) << where;
            EXPECT_EQ(car.headingUp, e.heading == 'U' ? 1 : 0) << where;
            // With the line above, a sum of 1 also pins headingDown to the opposite value.
            EXPECT_EQ(car.headingUp + car.headingDown, 1) << where;
            if (e.lantern >= 0) {
                EXPECT_EQ(lanternColour(e.car == 'L' ? kLeftShaft : kRightShaft, car, e.heading), e.lantern) << where;
            }
        }
    }
}

using D = Doing;

// A car needs 51 ticks per floor: leaving floor 0 in tick 1, it has reached floor 3 in tick 153 (3
// x 51) and opens there in tick 154. An opening that starts in tick 1 is over in tick 87, and tick
// 88 brings the next decision.
const Scenario kScenarios[] = {
    {"an empty table keeps both cars where they are",
     kLeftStart,
     kRightStart,
     {},
     {{1, 'L', 0, D::resting, 'U', -1}, {500, 'L', 0, D::resting, 'U', -1}, {500, 'R', 6, D::resting, 'D', -1}},
     [](int) {
         EXPECT_EQ(game.lowestUpCall + game.highestDownCall, 0);
         EXPECT_EQ(countColour(0, 639, 0, 349, Colour::lightGreen) + countColour(0, 639, 0, 349, Colour::lightRed), 0)
             << "no lantern lit";
     }},

    {"one UP call at floor index 3 sends both cars, the left one serves it",
     kLeftStart,
     kRightStart,
     {{4, upCall}},
     {{1, 'L', 0, D::goingDown, 'D', -1},
      {1, 'R', 6, D::goingUp, 'U', -1},
      {152, 'L', 2, D::goingDown, 'D', -1},
      {153, 'L', 3, D::resting, 'D', -1},
      {153, 'R', 3, D::resting, 'U', -1},
      {154, 'L', 3, D::opening, 'U', 10},
      {154, 'R', 3, D::resting, 'U', -1},
      {400, 'R', 3, D::resting, 'U', -1}}},

    {"the right car serves floor index 5 while the left, deciding first, goes on to floor index 2",
     kLeftStart,
     kRightStart,
     {{2, upCall}},
     {{1, 'L', 0, D::goingDown, 'D', -1},
      {1, 'R', 6, D::goingUp, 'U', -1},
      {52, 'R', 5, D::opening, 'U', 10},
      {52, 'L', 1, D::goingDown, 'D', -1},
      {103, 'L', 2, D::resting, 'D', -1},
      {400, 'L', 2, D::resting, 'D', -1}}},

    {"strictly nearer to the DOWN call, the left car passes the UP call on its way up",
     at(3, 'U'),
     kRightStart,
     {{2, upCall}, {6, downCall}},
     {{1, 'L', 3, D::goingUp, 'U', -1},
      {1, 'R', 6, D::goingUp, 'U', -1},
      {52, 'L', 2, D::goingUp, 'U', -1},
      {52, 'R', 5, D::opening, 'U', 10},
      {103, 'L', 1, D::opening, 'D', 12}}},

    {"the only DOWN call is here: open at once, then leave for the UP call",
     at(4, 'U'),
     kRightStart,
     {{3, downCall}, {6, upCall}},
     {{1, 'L', 4, D::opening, 'D', 12}, {87, 'L', 4, D::resting, 'D', 8}, {88, 'L', 4, D::goingUp, 'U', -1}}},

    {"a rider's request for the bottom floor: six floors without a stop",
     kLeftStart,
     at(3, 'U'),
     {{1, leftCarRequest}},
     {{1, 'L', 0, D::goingDown, 'D', -1}, {306, 'L', 6, D::resting, 'D', -1}, {307, 'L', 6, D::opening, 'U', 10}},
     [](int t) {
         // The rows sample only three ticks; this catches a stop at a floor in between, on the way
         // to arrival in tick 306 (6 x 51).
         if (t < 307) {
             EXPECT_EQ(game.leftCar.doorsOpen, 0) << "tick " << t;
         }
     }},

    {"a request and a DOWN call at the top: open for the request, close, open again for the call",
     kLeftStart,
     kRightStart,
     {{7, leftCarRequest}, {7, downCall}},
     {{1, 'L', 0, D::opening, 'D', 12}, {87, 'L', 0, D::resting, 'D', 8}, {88, 'L', 0, D::opening, 'D', 12}},
     [](int t) {
         if (t == 1) {
             // The weights tell the two flags apart: 2 means the request is cleared and the DOWN
             // call still set, while 0, 1 or 3 would be another mix.
             EXPECT_EQ(game.callTable[7][leftCarRequest] + 2 * game.callTable[7][downCall], 2);
             drawDownCallLamp(14, 0);  // as the caller lit it
         }
         if (t == 87) {
             EXPECT_EQ(pixelAt(320, 23), Colour::darkGrey) << "the lamp is dark, the call still set";
         }
         if (t == 88) {
             EXPECT_EQ(game.callTable[7][downCall], 0);
         }
     }},

    {"a request for the floor the car stands at opens it",
     at(3, 'U'),
     kRightStart,
     {{4, leftCarRequest}},
     {{1, 'L', 3, D::opening, 'U', 10}, {1, 'R', 6, D::resting, 'D', -1}}},

    {"a hall call of its heading at an idle car's floor opens it",
     at(3, 'D'),
     kRightStart,
     {{4, downCall}},
     {{1, 'L', 3, D::opening, 'D', 12}}},

    {"heading up, a DOWN call here and none higher: open and turn",
     at(3, 'U'),
     kRightStart,
     {{4, downCall}},
     {{1, 'L', 3, D::opening, 'D', 12}}},

    {"heading up, a DOWN call here but another higher: leave upward without opening",
     at(3, 'U'),
     kRightStart,
     {{4, downCall}, {6, downCall}},
     {{1, 'L', 3, D::goingUp, 'U', -1}}},

    {"heading up with the other car nearer the higher DOWN call: still leaves upward",
     at(3, 'U'),
     at(1, 'D'),
     {{4, downCall}, {6, downCall}},
     {{1, 'L', 3, D::goingUp, 'U', -1}, {1, 'R', 1, D::opening, 'D', 12}}},
};

// GoogleTest names can't hold spaces or punctuation and must be unique, so two scenarios need
// names that still differ after the conversion.
INSTANTIATE_TEST_SUITE_P(Scenarios, DispatcherTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return nameFromSentence(info.param.name); });

}  // namespace
