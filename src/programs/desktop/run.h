// A run of the game as the command line asks for it. Called by the desktop
// program's main and by the tests that run the program's runs in-process.
#pragma once

#include <utility>

#include "hosts/common/scaler.h"
#include "hosts/common/window_options.h"
#include "hosts/video/video_format.h"
#include "programs/desktop/command_line.h"
#include "programs/session/run_game.h"
#include "programs/session/session_host.h"

// Loads the script and checks every output, and makes nothing. Throws
// UsageError, before anything has run: status 2 for a bad script or two
// files that collide, 1 for an output that cannot be written.
RunPlan prepareRun(const Options& options);

// A video's pictures without --scale: twice the screen, each screen pixel a
// block of 2 x 2, which the players' halving of the colour's resolution
// keeps whole.
constexpr int kVideoScale = 2;
// The shape a video's picture holds. The lossy formats keep the screen's
// own, each pixel a whole block, and leave the tube's 4:3 to the player as
// the pixels' aspect, so that a thin line of colour stays its colour; a GIF,
// whose players know no aspect, is drawn in the shape it is shown in.
Proportion videoFrameProportion(VideoFormat format, const WindowOptions& window);
// The size of a video's pictures: that shape at --scale (kVideoScale without).
std::pair<int, int> videoFrameSize(VideoFormat format, const WindowOptions& window);
