// Game time is virtual: pauses and the modelled cost of drawing advance it; a
// host that shows the game keeps real time in step by sleeping to it.
#pragma once

#include <cstdint>

int64_t virtualMicros();
int64_t virtualNanos();
void advanceVirtualTime(int64_t micros);
void advanceVirtualNanos(int64_t nanos);
void resetClock();  // time zero, no limit

// A replay of a run that was stopped between two reads ends where it was
// stopped: the moment game time reaches `nanos` (ProcessEnd with status 0).
void endRunAtVirtualNanos(int64_t nanos);
