// Both cars under a long stream of random calls: the car records stay
// consistent and no call waits for ever.
#include <random>

#include "elevators/dispatcher.h"
#include "scene/building.h"
#include "support/game_fixture.h"

namespace {

class ElevatorSoakTest : public GameTest {};

void expectConsistent(const Car& c, long t) {
    for (int16_t flag : {c.movingUp, c.movingDown, c.doorsOpen, c.doorsClosing, c.ready, c.headingUp, c.headingDown})
        ASSERT_TRUE(flag == 0 || flag == 1) << "tick " << t;
    ASSERT_EQ(c.headingUp + c.headingDown, 1) << "tick " << t;
    ASSERT_LE(c.movingUp + c.movingDown + c.doorsOpen + c.doorsClosing, 1) << "tick " << t;
    ASSERT_TRUE(c.floor >= 0 && c.floor <= 6) << "tick " << t;
    if (c.movingUp || c.movingDown) {
        ASSERT_TRUE(c.step >= 1 && c.step <= 50) << "tick " << t;
        ASSERT_EQ(c.ready, 0);
        ASSERT_FALSE(c.movingUp && c.floor == 0) << "travelling up from the top floor";
        ASSERT_FALSE(c.movingDown && c.floor == 6) << "travelling down from the bottom floor";
    } else if (c.doorsOpen) {
        ASSERT_TRUE(c.step >= 0 && c.step <= 66) << "tick " << t;
    } else if (c.doorsClosing) {
        ASSERT_TRUE(c.step >= 1 && c.step <= 19) << "tick " << t;
    } else {
        ASSERT_EQ(c.step, 1) << "tick " << t;
        ASSERT_EQ(c.ready, 1) << "tick " << t;
    }
}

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
        expectConsistent(game.leftCar, t);
        expectConsistent(game.rightCar, t);
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 4; ++column) {
                const uint8_t flag = game.callTable[row][column];
                ASSERT_LE(flag, 1);
                long& since = pendingSince[row][column];
                if (flag && !since) since = t;
                if (!flag && since) {
                    ++served;
                    since = 0;
                }
                ASSERT_TRUE(!since || t - since <= kLongestWait) << "row " << row << " column " << column;
            }
    }
    EXPECT_GT(served, 3000);
}

}  // namespace
