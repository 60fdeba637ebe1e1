// The program's main routine, the set-up of each game and the tick.
#pragma once

void mainRoutine();  // video check, title, then one game after another
void setUpGame();
void tick();
