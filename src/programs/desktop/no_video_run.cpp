// A build without FFmpeg's libraries (the browser page among them) makes no
// videos: the command line's checks refuse --video before anything runs.
#include "programs/desktop/video_run.h"
#include "services/process_end.h"

const bool kVideosBuilt = false;

int runVideo(const WindowOptions&, RunPlan&) { throw ProcessEnd{2}; }
