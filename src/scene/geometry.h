// The building's measures, shared by everything that draws in it or walks it.
// Called by the rest of the scene, the player, the elevators and the tests.
#pragma once

#include <cstdint>

// Each storey is a band of 50 rows; floor index f (0 top .. 6 bottom) starts
// at row floorY(f), and its floor line is the band's last row.
constexpr int16_t kStoreyHeight = 50;
constexpr int16_t floorY(int f) { return static_cast<int16_t>(kStoreyHeight * f); }

// The hallway runs between the two landings; a figure anywhere else stands
// in a car.
constexpr int16_t kHallwayLeftEnd = 170, kHallwayRightEnd = 470;
constexpr bool inHallway(int x) { return x >= kHallwayLeftEnd && x <= kHallwayRightEnd; }
