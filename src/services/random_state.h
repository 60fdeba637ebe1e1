// The random numbers' other side: their reset, the count drawn so far (the
// trace's) and the generator's state, for a host that puts a run back where
// it was. Called by the rest of the services, the libretro core, the session
// and the tests.
#pragma once

#include <cstdint>

void resetRandom();  // state 1, as at program start
long randomNumbersDrawn();

// The generator as it stands, for a host that puts a run back where it was.
struct RandomSnapshot {
    uint32_t state;
    int64_t drawn;
};
RandomSnapshot randomSnapshot();
void restoreRandom(const RandomSnapshot& snapshot);
