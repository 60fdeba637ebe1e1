// How a host ends a run that a signal asked to end (system/signals.h): at
// its next wait or read. Called by the hosts and the session.
#pragma once

#include "system/signals.h"

void endRunIfSignalled();  // throws ProcessEnd{128 + signal}
