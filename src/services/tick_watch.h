// A window for the tools that watch a run (the trace): the game loop says
// when a tick has ended. It changes nothing in the game.
// Called by the game loop.
#pragma once

void reportTickEnded(int gameNumber, int tickNumber);
