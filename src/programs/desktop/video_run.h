// --video: a recording rendered to a video file on the video host, with no
// window. Called by main and by the checks of the command line.
#pragma once

#include "hosts/common/window_options.h"
#include "programs/session/session_host.h"

// Whether this build makes videos: FFmpeg's libraries were found for it.
extern const bool kVideosBuilt;

// Runs the game into plan.video, the window's scaling options choosing the
// picture (--scale 1 when none is given); returns the exit status. The file
// is made once the game is on its screen and takes its name at the end; a
// write error ends the run, status 1, and leaves the name as it was.
int runVideo(const WindowOptions& window, RunPlan& plan);
