// The machine's own time, for what a host measures in real time: pacing,
// how long a wait stood, the typematic, the run's figures. The window, the
// page's replays and the process's statistics read it.
// Called by the window host and the session.
#pragma once

#include <cstdint>

int64_t steadyMicros();  // microseconds of the steady clock, from an arbitrary start
