/*
 * Passes a finished tick's game and tick numbers to the host.
 */
#include "platform/tick_watch.h"

#include "platform/host.h"

void reportTickEnded(int gameNumber, int tickNumber) { host().tickEnded(gameNumber, tickNumber); }
