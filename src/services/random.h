// The runtime library's generator: never seeded, so a run's numbers depend
// only on how many were drawn before.
// Called by the player, the guard, the screens and the tests.
#pragma once

#include <cstdint>

int16_t randomNumber();  // 0 .. 32767
