// The two elevator shafts. One table per shaft holds everything that tells
// the two apart; the code that serves them is written once.
#pragma once

#include <cstdint>

#include "scene/lamps.h"
#include "state/game_state.h"

// The car's outline runs wall to wall at doorX - 21 .. doorX + 21; the
// landing doors cover doorX - 19 .. doorX + 19 and part at doorX.
constexpr int16_t kCarHalfWidth = 21;
constexpr int16_t kDoorHalfWidth = 19;

struct ShaftCar {
    Car GameState::*self;
    int requestColumn;  // its riders' column of the call table
    Lamp requestLamp;   // beside the shaft, lit for its riders' requests
    int16_t lanternLeft;  // the left end of the hall lanterns' arrows
    int16_t GameState::*playerRides;
    int16_t GameState::*guardRides;
};

struct Shaft {
    int16_t doorX;  // the seam of the landing doors
    ShaftCar car;
};

inline constexpr Shaft kLeftShaft{
    .doorX = 140,
    .car = {.self = &GameState::leftCar,
            .requestColumn = leftCarRequest,
            .requestLamp = {105, 112, 20, 27},
            .lanternLeft = 166,
            .playerRides = &GameState::playerInLeftCar,
            .guardRides = &GameState::guardInLeftCar},
};
inline constexpr Shaft kRightShaft{
    .doorX = 500,
    .car = {.self = &GameState::rightCar,
            .requestColumn = rightCarRequest,
            .requestLamp = {528, 535, 20, 27},
            .lanternLeft = 466,
            .playerRides = &GameState::playerInRightCar,
            .guardRides = &GameState::guardInRightCar},
};

inline const Shaft& otherShaft(const Shaft& s) { return &s == &kLeftShaft ? kRightShaft : kLeftShaft; }
inline Car& carOf(const Shaft& s) { return game.*s.car.self; }
