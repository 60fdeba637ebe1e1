// A window for the tools that watch a run (the trace): the game loop says
// when a tick has ended. It changes nothing in the game.
#pragma once

void tickEnded(int gameNumber, int tickNumber);
