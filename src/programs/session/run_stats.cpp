#include "programs/session/run_stats.h"

#include <algorithm>
#include <cstdio>

#include "hosts/common/steady_clock.h"
#include "services/clock_state.h"
#include "system/process.h"

namespace {

// Shorter than this, the processor's accounting is too coarse for a share.
constexpr double kShortestSharedRun = 1.0;  // seconds

}  // namespace

RunStats::RunStats() : startedAt_(steadyMicros()), processorAtStart_(processorSeconds()) {}

void RunStats::tickEnded(int gameNumber) {
    const int64_t now = steadyMicros(), gameTime = virtualMicros();
    ++ticks_;
    // A game's first tick follows its instructions, and a tick with a prompt
    // in it waited for the player: neither says how long a tick of play takes.
    if (gameNumber == lastGame_ && !waited_) {
        const int64_t length = now - lastTickAt_;
        ++timedTicks_;
        timedMicros_ += length;
        timedGameMicros_ += gameTime - lastTickGameTime_;
        longestMicros_ = std::max(longestMicros_, length);
    }
    lastGame_ = gameNumber;
    lastTickAt_ = now;
    lastTickGameTime_ = gameTime;
    waited_ = false;
}

std::string RunStats::summary(const HostReport& host) const {
    const double wall = double(steadyMicros() - startedAt_) / 1e6, cpu = processorSeconds() - processorAtStart_;
    char line[160];
    std::string text = "stats: ticks run      " + std::to_string(ticks_);
    if (timedTicks_ > 0) {
        const auto perTick = [this](int64_t micros) { return double(micros) / double(timedTicks_) / 1000; };
        std::snprintf(line, sizeof line, " (mean %.2f ms, longest %.2f ms; game time %.2f ms)", perTick(timedMicros_),
                      double(longestMicros_) / 1000, perTick(timedGameMicros_));
        text += line;
    }
    if (host.presenter != HostReport{}.presenter)
        text += "\nstats: pictures shown " + std::to_string(host.pictures) + ", presenter " + host.presenter;
    std::snprintf(line, sizeof line, "\nstats: processor time %.2f s in %.2f s", cpu, wall);
    text += line;
    if (wall >= kShortestSharedRun) {
        std::snprintf(line, sizeof line, ", %.1f%% of a core", 100 * cpu / wall);
        text += line;
    }
    return text;
}
