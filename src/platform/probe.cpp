/*
 * Forwards the end of a tick to the current host.
 */
#include "platform/probe.h"

#include "platform/host.h"

void tickEnded(int gameNumber, int tickNumber) { host().tickEnded(gameNumber, tickNumber); }
