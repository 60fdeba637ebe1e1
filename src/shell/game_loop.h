// The program's main routine, the set-up of each game and the tick.
// Called by the libretro core, the session, the benchmarks and the tests.
#pragma once

void mainRoutine();  // video check, title, then one game after another
// The games from the end of a tick on (`afterATick`: the game state, the
// services and the loop's count as that tick left them), or from the set-up
// of the next game: what mainRoutine does after the title. A host that puts
// a run back where a tick ended goes on from there with nothing of the
// program's stack.
void playGames(bool afterATick);
// Where the loop stands in its count of games and ticks (the trace's), for
// a host that puts a run back where it was.
struct LoopCount {
    int game = 0, tick = 0;
};
LoopCount loopCount();
void setLoopCount(LoopCount count);
void setUpGame();
void tick();
