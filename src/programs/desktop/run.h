// A run of the game as the command line asks for it. Called by the desktop
// program's main and by the tests that run the program's runs in-process.
#pragma once

#include <utility>

#include "hosts/common/window_options.h"
#include "programs/desktop/command_line.h"
#include "programs/session/run_game.h"
#include "programs/session/session_host.h"

// Loads the script and checks every output, and makes nothing. Throws
// UsageError, before anything has run: status 2 for a bad script or two
// files that collide, 1 for an output that cannot be written.
RunPlan prepareRun(const Options& options);

// The size of a video's pictures: the window's at its --scale (1 without).
std::pair<int, int> videoFrameSize(const WindowOptions& window);
