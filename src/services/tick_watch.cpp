/*
 * Forwards the loop's game and tick numbers unchanged to the host.
 */
#include "services/tick_watch.h"

#include "services/host.h"

void reportTickEnded(int gameNumber, int tickNumber) { host().tickEnded(gameNumber, tickNumber); }
