// One elevator car: travel a floor, open and hold the doors, close them,
// light the hall lanterns, carry its riders. The two cars are the same
// machine with different constants.
#pragma once

#include <cstdint>

#include "state/game_state.h"

struct CarSide {
    Car GameState::*self;
    Car GameState::*other;
    int16_t wallLeft, wallRight;  // shaft walls, the car outline's x
    int16_t doorCentre;           // the seam of the landing doors
    int16_t lanternLeft;          // left end of the hall lantern arrows
    int requestColumn;            // this car's riders' column of the call table
    void (*drawRequestLamp)(int16_t colour, int16_t floor);
    int16_t GameState::*playerRides;
    int16_t GameState::*guardRides;
};

extern const CarSide kLeftCar;
extern const CarSide kRightCar;

void travelUpStep(const CarSide& side);
void travelDownStep(const CarSide& side);
void doorsOpenStep(const CarSide& side);
void doorsCloseStep(const CarSide& side);
void drawUpLantern(const CarSide& side, int16_t colour);
void drawDownLantern(const CarSide& side, int16_t colour);

// The doors are opening, held or closing with step above n.
int16_t doorsWiderThan(const Car& car, int16_t n);
