/*
 * Plays the game through a session host and turns the way it ended into an exit status.
 */
#include "programs/session/run_game.h"

#include <exception>
#include <new>

#include "programs/session/messages.h"
#include "services/platform.h"
#include "services/process_end.h"
#include "shell/game_loop.h"

int runGame(Host& real, RunPlan& plan) {
    SessionHost session(real, plan);
    startPlatform(session);
    session.begin();
    int status = 0;
    try {
        mainRoutine();
    } catch (const ProcessEnd& end) {
        status = end.status;
    } catch (const std::bad_alloc&) {
        warn("out of memory");
        status = 1;
    } catch (const std::exception& e) {
        warn(e.what());
        status = 1;
    } catch (...) {
        warn("the run ended on an error it cannot name");
        status = 1;
    }
    // Reached after every ending caught above, so the outputs are finished then too; a status of 0
    // becomes 1 when an output failed.
    return session.finish(status);
}
