// The state trace: one JSON object per line, written at the end of every
// tick, with the game and tick numbers, the keyboard read in progress and
// every field of the game state under its own name.
// Used within the session, and by the tests.
#pragma once

#include <string>

#include "programs/session/line_file.h"
#include "state/game_state.h"

// {"game":1,"tick":1,"read":1512,"leftCar":{"floor":0,...},...}
std::string traceLine(int gameNumber, int tickNumber, long read, const GameState& state);

class TraceWriter {
public:
    explicit TraceWriter(OutputTarget target) : file_(std::move(target)) {}
    LineFile& file() { return file_; }
    void tick(int gameNumber, int tickNumber, long read, const GameState& state) {
        file_.writeLine(traceLine(gameNumber, tickNumber, read, state));
    }
    bool close() { return file_.close(); }

private:
    LineFile file_;
};
