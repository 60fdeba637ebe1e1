// The call table's scans and the lamps of the panels and shafts.
#include "elevators/call_table.h"
#include "scene/lamps.h"
#include "scene/shaft.h"
#include "services/graphics.h"
#include "support/game_fixture.h"

namespace {

// Sets flags straight into game.callTable, runs the scans and checks the floors they find, then
// draws single lamps and counts yellow pixels. The scans answer through fields of the shared game
// state, while the column lookups return their floor. Cases looped inside one test share that
// state and the screen, so each has to start by clearing the one it uses.
class CallTableTest : public GameTest {};

struct ScanCase {
    std::vector<std::pair<int, int>> flags;  // (row, column) set to 1
    int lowestUp, highestDown;
};

TEST_F(CallTableTest, HallCallScansFindTheLowestUpAndHighestDownCall) {
    const ScanCase cases[] = {
        {{}, 0, 0},
        {{{2, upCall}, {5, upCall}, {3, downCall}, {6, downCall}}, 2, 6},
        {{{7, downCall}, {1, upCall}}, 1, 7},
        {{{4, leftCarRequest}, {4, rightCarRequest}}, 0, 0},  // requests are not hall calls
        {{{6, upCall}}, 6, 0},
    };
    for (const ScanCase& c : cases) {
        // Without this, case 3's up call at 1 would still be there in case 4, which expects 0.
        clearCallTable();
        for (auto [row, column] : c.flags) game.callTable[row][column] = 1;
        // No scan ends at -3, so the 7 seen after the first scan was written by it.
        game.scanFloor = -3;
        findLowestUpCall();
        EXPECT_EQ(game.scanFloor, 7);
        findHighestDownCall();
        EXPECT_EQ(game.scanFloor, 7);
        EXPECT_EQ(game.lowestUpCall, c.lowestUp);
        EXPECT_EQ(game.highestDownCall, c.highestDown);
    }
}

TEST_F(CallTableTest, FlaggedFloorsOfAColumnLeaveScanFloorAlone) {
    // An empty column answers 0, so 0 means no flagged floor.
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(highestFlaggedFloor(column), 0);
        EXPECT_EQ(lowestFlaggedFloor(column), 0);
    }
    game.callTable[1][rightCarRequest] = 1;
    game.callTable[7][rightCarRequest] = 1;
    game.callTable[4][leftCarRequest] = 1;
    // 3 is none of the answers below, so a lookup that moved scanFloor to its result would show in
    // the last check.
    game.scanFloor = 3;
    EXPECT_EQ(highestFlaggedFloor(rightCarRequest), 7);
    EXPECT_EQ(lowestFlaggedFloor(rightCarRequest), 1);
    EXPECT_EQ(highestFlaggedFloor(leftCarRequest), 4);
    EXPECT_EQ(lowestFlaggedFloor(leftCarRequest), 4);
    EXPECT_EQ(highestFlaggedFloor(upCall), 0);
    EXPECT_EQ(game.scanFloor, 3);
}

TEST_F(CallTableTest, ClearingTakesEveryRowRowZeroIncluded) {
    for (auto& row : game.callTable)
        for (auto& flag : row) flag = 1;
    clearCallTable();
    for (auto& row : game.callTable)
        for (auto flag : row) EXPECT_EQ(flag, 0);
}

struct LampCase {
    // A plain function pointer: a lambda without captures converts to it, which lets the request
    // lamps fix their shaft.
    void (*draw)(int16_t, int16_t);
    // The columns are screen positions; top and bottom count from the floor's first row, 3 * 50 =
    // 150 for floor 3.
    int xmin, xmax, top, bottom;
};

TEST_F(CallTableTest, EachLampIsItsRectangleOnItsFloor) {
    const LampCase lamps[] = {
        {drawUpCallLamp, 317, 323, 12, 18},
        {drawDownCallLamp, 317, 323, 20, 26},
        {[](int16_t c, int16_t f) { drawRequestLamp(kLeftShaft, c, f); }, 105, 112, 20, 27},
        {[](int16_t c, int16_t f) { drawRequestLamp(kRightShaft, c, f); }, 528, 535, 20, 27},
    };
    for (const LampCase& lamp : lamps) {
        startPlatform(host);
        lamp.draw(14, 3);
        EXPECT_EQ(countColour(lamp.xmin, lamp.xmax, 150 + lamp.top, 150 + lamp.bottom, Colour::yellow),
                  area(lamp.xmin, lamp.xmax, lamp.top, lamp.bottom));
        // The same count over the whole screen shows that nothing yellow lies outside the
        // rectangle.
        EXPECT_EQ(countColour(0, 639, 0, 349, Colour::yellow), area(lamp.xmin, lamp.xmax, lamp.top, lamp.bottom));
    }
}

}  // namespace
