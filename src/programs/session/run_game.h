// A run of the game in the session: the program's own host wrapped in the
// session's, which feeds the script, records, checks, shoots and traces.
// Called by the desktop program, the page's and the tests.
#pragma once

#include "programs/session/session_host.h"
#include "services/host.h"

// Runs the game on the real host until the run ends, however it ends, and
// finishes the outputs. Returns the exit status; throws only std::bad_alloc.
int runGame(Host& real, RunPlan& plan);
