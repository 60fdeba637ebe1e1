// One elevator car: travel a floor, open and hold the doors, close them,
// light the hall lanterns, carry its riders. The two cars are the same
// machine with different constants.
// Called by the rest of the elevators, the player, the guard and the tests.
#pragma once

#include <cstdint>

#include "scene/shaft.h"

void travelUpStep(const Shaft& shaft);
void travelDownStep(const Shaft& shaft);
void doorsOpenStep(const Shaft& shaft);
void doorsCloseStep(const Shaft& shaft);

// The doors are opening, held or closing with step above n.
bool doorsWiderThan(const Car& car, int16_t n);
