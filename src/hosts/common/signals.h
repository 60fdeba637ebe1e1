// How a host ends a run that a signal asked to end (system/signals.h): at
// its next wait or read. Called by the rest of the hosts' shared parts, the
// window host, the headless host, the video host, the desktop program, the
// session and the tests.
#pragma once

#include "system/signals.h"

void endRunIfSignalled();  // throws ProcessEnd{128 + signal}
