// The call table's scans.
#pragma once

#include <cstdint>

void clearCallTable();
void findLowestUpCall();
void findHighestDownCall();
int16_t highestFlaggedFloor(int column);
int16_t lowestFlaggedFloor(int column);
