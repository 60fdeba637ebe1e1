#include "app/session_host.h"

#include <algorithm>
#include <cstdio>

#include "app/png_writer.h"
#include "platform/keyboard_buffer.h"
#include "platform/process_end.h"
#include "platform/screen.h"
#include "state/game_state.h"

SessionHost::SessionHost(Host& inner, RunPlan& plan) : inner_(inner), plan_(plan) {
    if (plan_.script) feed_.emplace(plan_.script->lines);
    for (const ScreenshotRequest& r : plan_.screenshots)
        if (r.beforeRead) beforeReads_.push_back(r);
    std::stable_sort(
        beforeReads_.begin(), beforeReads_.end(),
        [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return *a.beforeRead < *b.beforeRead; });
}

void SessionHost::beforeRead(long read) {
    // Left set if the run ends in here: the recording's END then names this read.
    inRead_ = true;
    // The screen as the game left it for this read, before anything is fed.
    for (; nextShot_ < beforeReads_.size() && *beforeReads_[nextShot_].beforeRead <= read; ++nextShot_)
        screenshot(beforeReads_[nextShot_]);
    inner_.beforeRead(read);
    if (feed_) {
        if (feed_->feedUpTo(read)) throw ProcessEnd{0};
        // Without a window nobody can type: once the script has nothing more to
        // give and the buffer is empty, no key can ever come, and a game that
        // only polls (the title's glow, play itself) would run for ever. The run
        // stops before this read. An END line still to come keeps it going.
        if (plan_.endWhenInputRunsOut && feed_->exhausted() && waitingKeystrokes() == 0) throw ProcessEnd{0};
    }
    inRead_ = false;
}

void SessionHost::awaitKeystroke(long read) {
    inRead_ = true;
    if (plan_.stats) plan_.stats->waited();
    if (feed_) {
        // A script does not wait for anyone: its next key is typed at once.
        if (!feed_->feedNext()) throw ProcessEnd{0};
    } else {
        inner_.awaitKeystroke(read);
    }
    inRead_ = false;
}

void SessionHost::tickEnded(int gameNumber, int tickNumber) {
    if (plan_.trace) plan_.trace->tick(gameNumber, tickNumber, readsStarted(), game);
    if (plan_.stats) plan_.stats->tickEnded(gameNumber);
    inner_.tickEnded(gameNumber, tickNumber);
}

void SessionHost::screenshot(const ScreenshotRequest& request) {
    std::string error;
    if (writeScreenPng(request.path, softwareScreen(), error)) return;
    std::fprintf(stderr, "kelvora: %s: %s\n", request.path.c_str(), error.c_str());
    outputFailed_ = true;
}

int SessionHost::finish(int status) {
    for (const ScreenshotRequest& r : plan_.screenshots)
        if (!r.beforeRead) screenshot(r);
    for (size_t i = nextShot_; i < beforeReads_.size(); ++i) {
        std::fprintf(stderr, "kelvora: %s: not written: the run ended before read %ld\n", beforeReads_[i].path.c_str(),
                     *beforeReads_[i].beforeRead);
        outputFailed_ = true;
    }
    // A run that ended inside read N stopped before read N did anything the
    // screen or the trace can show: the replay stops just before it. One that
    // ended between reads did all of read N: the replay stops before N + 1.
    if (plan_.recorder) {
        const long endRead = inRead_ ? readsStarted() : readsStarted() + 1;
        if (!plan_.recorder->finish(endRead)) outputFailed_ = true;
    }
    if (plan_.trace && !plan_.trace->close()) outputFailed_ = true;
    if (plan_.stats) std::fputs(plan_.stats->summary(inner_.report()).c_str(), stderr);
    return status == 0 && outputFailed_ ? 1 : status;
}
