// The two elevator shafts. One table per shaft holds everything that tells
// the two apart, for the car, the player and the guard; the code that serves
// them is written once.
// Called by the rest of the scene, the player, the guard, the elevators and
// the tests.
#pragma once

#include <cstdint>

#include "scene/geometry.h"
#include "scene/lamps.h"
#include "state/game_state.h"

// The car's outline runs wall to wall at doorX - 21 .. doorX + 21; the
// landing doors cover doorX - 19 .. doorX + 19 and part at doorX.
constexpr int16_t kCarHalfWidth = 21;
constexpr int16_t kDoorHalfWidth = 19;

struct ShaftCar {
    Car GameState::*self;
    int requestColumn;    // its riders' column of the call table
    Lamp requestLamp;     // beside the shaft, lit for its riders' requests
    int16_t lanternLeft;  // the left end of the hall lanterns' arrows
    int16_t GameState::*playerRides;
    int16_t GameState::*guardRides;
};

// The player boards from the landing to doorX, and leaves one step into the
// hallway, walking away from the shaft.
struct ShaftPlayer {
    int16_t GameState::*walkingAway, GameState::*walkingBack;
};

struct ShaftGuard {
    int16_t GameState::*boardTurnX;    // the turn point aimed at the landing
    int16_t GameState::*leaveWalking;  // stepping out it walks away from the shaft,
    int16_t GameState::*leaveTurnX;    // toward the other landing
};

struct Shaft {
    int16_t doorX;    // the seam of the landing doors, where riders stand
    int16_t landing;  // the hallway's end at this shaft
    int away;         // -1 or +1: the way from the shaft into the hallway
    ShaftCar car;
    ShaftPlayer player;
    ShaftGuard guard;
};

inline constexpr Shaft kLeftShaft{
    .doorX = 140,
    .landing = kHallwayLeftEnd,
    .away = +1,
    .car = {.self = &GameState::leftCar,
            .requestColumn = leftCarRequest,
            .requestLamp = {105, 112, 20, 27},
            .lanternLeft = 166,
            .playerRides = &GameState::playerInLeftCar,
            .guardRides = &GameState::guardInLeftCar},
    .player = {.walkingAway = &GameState::playerWalkingRight, .walkingBack = &GameState::playerWalkingLeft},
    .guard = {.boardTurnX = &GameState::guardLeftTurnX,
              .leaveWalking = &GameState::guardWalkingRight,
              .leaveTurnX = &GameState::guardRightTurnX},
};
inline constexpr Shaft kRightShaft{
    .doorX = 500,
    .landing = kHallwayRightEnd,
    .away = -1,
    .car = {.self = &GameState::rightCar,
            .requestColumn = rightCarRequest,
            .requestLamp = {528, 535, 20, 27},
            .lanternLeft = 466,
            .playerRides = &GameState::playerInRightCar,
            .guardRides = &GameState::guardInRightCar},
    .player = {.walkingAway = &GameState::playerWalkingLeft, .walkingBack = &GameState::playerWalkingRight},
    .guard = {.boardTurnX = &GameState::guardRightTurnX,
              .leaveWalking = &GameState::guardWalkingLeft,
              .leaveTurnX = &GameState::guardLeftTurnX},
};

inline int16_t wallLeft(const Shaft& s) { return static_cast<int16_t>(s.doorX - kCarHalfWidth); }
inline int16_t wallRight(const Shaft& s) { return static_cast<int16_t>(s.doorX + kCarHalfWidth); }

// The closed landing doors of a floor, filled in the current colour.
void fillLandingDoors(const Shaft& shaft, int16_t floor);
// A car standing at a floor: its outline and the three rows of its roof.
void drawCarAtRest(const Shaft& shaft, int16_t floor);
// A row of the screen across the shaft, from wall to wall, in the current colour.
void drawCarRow(const Shaft& shaft, int y);

inline const Shaft& otherShaft(const Shaft& s) { return &s == &kLeftShaft ? kRightShaft : kLeftShaft; }
inline Car& carOf(const Shaft& s) { return game.*s.car.self; }
// The shaft whose car the player or the guard rides, or none.
inline const Shaft* shaftRiddenBy(int16_t GameState::*ShaftCar::*rides) {
    if (game.*(kLeftShaft.car.*rides) == 1) return &kLeftShaft;
    if (game.*(kRightShaft.car.*rides) == 1) return &kRightShaft;
    return nullptr;
}
