// The robot guard: placement, its two actions a tick, and what it does on
// foot and in the cars.
#pragma once

#include <cstdint>

#include "elevators/car.h"

// What tells the guard's two cars apart.
struct GuardCarSide {
    const CarSide& car;
    int16_t GameState::*riding;
    int16_t GameState::*playerInOwn;
    int16_t GameState::*playerInOther;
    int16_t doorX;                     // where the guard stands to board or zap
    int16_t GameState::*boardTurnX;    // the turn point aimed at that door
    int16_t insideX;                   // where it stands in the car
    int16_t stripMin, stripMax;        // the figure at the door
    int16_t doorsMin, doorsMax;        // the landing doors of the shaft
    int16_t cabinMin, cabinMax;        // the figure inside the car
    int16_t GameState::*leaveWalking;  // stepping out it walks away from the shaft
    int16_t GameState::*leaveTurnX;    // toward the other car's door
    int16_t leaveTurnTo;
};

extern const GuardCarSide kGuardLeftCar;
extern const GuardCarSide kGuardRightCar;

void placeGuard();
void guardTick();

void stepGuardLeft();
void stepGuardRight();
void guardGoDown();
void guardGoUp();
void guardBoardLeftCar();
void guardBoardRightCar();
void zapPlayerInCar(int16_t stripXmin, int16_t stripXmax, int16_t carXmin, int16_t carXmax);

void guardRide(const GuardCarSide& side);
void guardLeaveCar(const GuardCarSide& side);
