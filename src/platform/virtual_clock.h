// Game time is virtual: pauses and the modelled cost of drawing advance it; a
// host that shows the game keeps real time in step by sleeping to it.
#pragma once

#include <cstdint>

int64_t virtualMicros();
void advanceVirtualTime(int64_t micros);
void advanceVirtualNanos(int64_t nanos);
void resetClock();
