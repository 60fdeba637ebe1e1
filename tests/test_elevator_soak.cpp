// Both cars under a long stream of random calls: the car records stay
// consistent and no call waits for ever.
#include <random>

#include "elevators/dispatcher.h"
#include "scene/building.h"
#include "support/car_invariants.h"
#include "support/game_fixture.h"

namespace {

// Feeds both cars 200,000 ticks of random calls and, after each tick, checks the car records and
// how long each table flag has been set, so that a lost call shows up as one that waits too long.
class ElevatorSoakTest : public GameTest {};

TEST_F(ElevatorSoakTest, RandomCallsAreAllServedAndTheCarsStayConsistent) {
    drawBuilding();
    drawCarsAtStart();
    std::mt19937 random(20261222);
    long pendingSince[8][4] = {};
    constexpr long kTicks = 200'000, kLongestWait = 3000;
    long served = 0;
    for (long t = 1; t <= kTicks; ++t) {
        if (random() % 40 == 0) {
            const int row = 1 + int(random() % 7), column = int(random() % 4);
            const bool noSuchButton = (column == upCall && row == 7) || (column == downCall && row == 1);
            if (!noSuchButton) game.callTable[row][column] = 1;
        }
        leftCarTick();
        rightCarTick();
        ASSERT_EQ(carFault(game.leftCar), "") << "left car, tick " << t;
        ASSERT_EQ(carFault(game.rightCar), "") << "right car, tick " << t;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 4; ++column) {
                const uint8_t flag = game.callTable[row][column];
                ASSERT_LE(flag, 1);
                long& since = pendingSince[row][column];
                // A repeated press keeps the first tick, so the wait counts from the oldest one; 0
                // can stand for no call because ticks start at 1.
                if (flag && !since) since = t;
                if (!flag && since) {
                    ++served;
                    since = 0;
                }
                ASSERT_TRUE(!since || t - since <= kLongestWait) << "row " << row << " column " << column;
            }
    }
    // About 200,000 / 40 x 26 / 28, or 4,643, calls are set; repeats on a pending flag and calls
    // cleared within their first tick are not counted, hence the lower bound.
    EXPECT_GT(served, 3000);
}

}  // namespace
