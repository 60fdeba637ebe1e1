#include "elevators/call_table.h"

#include "state/game_state.h"

void clearCallTable() {
    for (auto& row : game.callTable)
        for (auto& flag : row) flag = 0;
}

// Both hall-call scans walk the shared scanFloor over every floor, and a
// later hit overwrites an earlier one; the dispatcher relies on scanFloor
// being 7 afterwards.
void findLowestUpCall() {
    game.lowestUpCall = 0;
    for (game.scanFloor = 0; game.scanFloor <= 6; ++game.scanFloor)
        if (game.callTable[callRow(game.scanFloor)][upCall] == 1)
            game.lowestUpCall = static_cast<int16_t>(callRow(game.scanFloor));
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
