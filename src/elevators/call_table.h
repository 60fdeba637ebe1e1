// The call table's scans.
// Called by the rest of the elevators, the game loop, the guard, the
// benchmarks and the tests.
#pragma once

#include <cstdint>

void clearCallTable();
void findLowestUpCall();
void findHighestDownCall();
int16_t highestFlaggedFloor(int column);
int16_t lowestFlaggedFloor(int column);
