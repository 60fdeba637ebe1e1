// The end of the process, carried up to the program's main routine so that
// files are finished and the window closed before it returns its status.
// Called by the rest of the services, the hosts' shared parts, the window
// host, the page's host, the headless host, the video host, the desktop
// program, the libretro core, the session and the tests.
#pragma once

struct ProcessEnd {
    int status;
};
