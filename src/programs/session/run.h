// A run of the game as the command line asks for it.
#pragma once

#include <utility>

#include "hosts/common/window_options.h"
#include "programs/session/command_line.h"
#include "programs/session/session_host.h"
#include "services/host.h"

// Loads the script and checks every output, and makes nothing. Throws
// UsageError, before anything has run: status 2 for a bad script or two
// files that collide, 1 for an output that cannot be written.
RunPlan prepareRun(const Options& options);

// The size of a video's pictures: the window's at its --scale (1 without).
std::pair<int, int> videoFrameSize(const WindowOptions& window);

// Runs the game on the real host until the run ends, however it ends, and
// finishes the outputs. Returns the exit status; throws only std::bad_alloc.
int runGame(Host& real, RunPlan& plan);
