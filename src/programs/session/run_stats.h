// The figures --stats prints at the end of a run: how long the ticks really
// took, how many pictures the window showed, and what the run cost the
// processor, all threads counted.
// Used within the session.
#pragma once

#include <cstdint>
#include <string>

#include "services/host.h"

class RunStats {
public:
    RunStats();
    // A tick of game `gameNumber` ended now.
    void tickEnded(int gameNumber);
    // A read had to wait for a key: the tick it is in is not a tick of play.
    void waited() { waited_ = true; }
    // The lines for stderr, without the program's name: only the figures
    // that say something of this run (no mean of no ticks, no pictures
    // without a display, no share of a core of a moment's run).
    std::string summary(const HostReport& host) const;

private:
    int64_t startedAt_;
    double processorAtStart_;
    long ticks_ = 0;
    long timedTicks_ = 0;
    int64_t timedMicros_ = 0, longestMicros_ = 0;
    int64_t timedGameMicros_ = 0;  // the same ticks in the game's own time
    int lastGame_ = 0;
    int64_t lastTickAt_ = 0, lastTickGameTime_ = 0;
    bool waited_ = false;
};
