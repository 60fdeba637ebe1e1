// Game time is virtual: pauses (and, later, modelled drawing costs) advance
// it; a host that shows the game keeps real time in step by sleeping to it.
#pragma once

#include <cstdint>

int64_t virtualMicros();
void advanceVirtualTime(int64_t micros);
void resetClock();
