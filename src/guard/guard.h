// The robot guard: placement, its two actions a tick, and what it does on
// foot and in the cars.
// Called by the rest of the guard, the game loop and the tests.
#pragma once

struct Shaft;

void placeGuard();
void guardTick();

// In a car: riding it, stepping out, and zapping the player who rides it.
void guardRide(const Shaft& shaft);
void guardLeaveCar(const Shaft& shaft);
void zapPlayerInCar(const Shaft& shaft);
