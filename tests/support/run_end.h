// How a call ends the run: the status it throws ProcessEnd with.
#pragma once

#include "services/host.h"
#include "services/platform.h"
#include "services/process_end.h"
#include "shell/game_loop.h"
#include "state/game_state.h"

// The status the call ends the run with, or -1 when it returns.
template <class F>
int endStatus(F&& call) {
    try {
        call();
    } catch (const ProcessEnd& end) {
        return end.status;
    }
    return -1;
}

// The program from its start on the host, with the state as it starts, until
// the run ends; the exit status.
inline int playWholeRun(Host& host) {
    game = GameState{};
    startPlatform(host);
    return endStatus(mainRoutine);
}
