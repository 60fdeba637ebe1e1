#include "elevators/call_table.h"

#include "platform/graphics.h"
#include "state/game_state.h"

namespace {
// A lamp is a filled rectangle at fixed x, offset from the floor's top row.
struct Lamp {
    int16_t xmin, xmax, top, bottom;
};
constexpr Lamp kUpCallLamp{317, 323, 12, 18};
constexpr Lamp kDownCallLamp{317, 323, 20, 26};
constexpr Lamp kLeftRequestLamp{105, 112, 20, 27};
constexpr Lamp kRightRequestLamp{528, 535, 20, 27};

void drawLamp(const Lamp& lamp, int16_t colour, int16_t floor) {
    const int16_t y0 = static_cast<int16_t>(50 * floor);
    setColor(colour);
    fillRect(lamp.xmin, lamp.xmax, static_cast<int16_t>(y0 + lamp.top), static_cast<int16_t>(y0 + lamp.bottom));
}
}  // namespace

void clearCallTable() {
    for (auto& row : game.callTable)
        for (auto& flag : row) flag = 0;
}

void drawUpCallLamp(int16_t colour, int16_t floor) { drawLamp(kUpCallLamp, colour, floor); }
void drawDownCallLamp(int16_t colour, int16_t floor) { drawLamp(kDownCallLamp, colour, floor); }
void drawLeftRequestLamp(int16_t colour, int16_t floor) { drawLamp(kLeftRequestLamp, colour, floor); }
void drawRightRequestLamp(int16_t colour, int16_t floor) { drawLamp(kRightRequestLamp, colour, floor); }

// Both hall-call scans walk the shared scanFloor over every floor, and a
// later hit overwrites an earlier one; the dispatcher relies on scanFloor
// being 7 afterwards.
void findLowestUpCall() {
    game.lowestUpCall = 0;
    for (game.scanFloor = 0; game.scanFloor <= 6; ++game.scanFloor)
        if (game.callTable[7 - game.scanFloor][upCall] == 1)
            game.lowestUpCall = static_cast<int16_t>(7 - game.scanFloor);
}

void findHighestDownCall() {
    game.highestDownCall = 0;
    for (game.scanFloor = 0; game.scanFloor <= 6; ++game.scanFloor)
        if (game.callTable[game.scanFloor + 1][downCall] == 1)
            game.highestDownCall = static_cast<int16_t>(game.scanFloor + 1);
}

int16_t highestFlaggedFloor(int column) {
    int16_t found = 0;
    for (int16_t row = 1; row <= 7; ++row)
        if (game.callTable[row][column] == 1) found = row;
    return found;
}

int16_t lowestFlaggedFloor(int column) {
    int16_t found = 0;
    for (int16_t row = 7; row >= 1; --row)
        if (game.callTable[row][column] == 1) found = row;
    return found;
}
