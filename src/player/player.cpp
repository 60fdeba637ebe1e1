#include "player/player.h"

#include "shell/game_state.h"

// Until the controller is built the player only takes one key a tick, so
// that reads count ticks.
void placePlayer() {}
void playerTick() { readKeyPoll(); }
