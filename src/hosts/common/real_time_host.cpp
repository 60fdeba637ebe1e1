#include "hosts/common/real_time_host.h"

#include <algorithm>

#include "services/clock_state.h"
#include "services/keyboard_state.h"

void RealTimeHost::startShowing() {
    pacer_.startAt(virtualMicros(), now());
    burst_.standStill(virtualMicros());
}

void RealTimeHost::frozeFor(int64_t micros) {
    frozenMicros_ += micros;
    pacer_.standStill(micros);
}

int64_t RealTimeHost::wakeFor(int64_t deadline) {
    const int64_t wake = std::min(deadline, nextDueAt());
    return pictureWaiting() ? std::min(wake, nextPictureAt()) : wake;
}

void RealTimeHost::stoodSince(int64_t start, int64_t frozenBefore) {
    stoodStill();
    pacer_.standStill(now() - start - (frozenMicros_ - frozenBefore));
    burst_.standStill(virtualMicros());
    armFrameAlarm();
}

void RealTimeHost::beforeRead(long) { keepInStep(virtualMicros()); }

void RealTimeHost::awaitKeystroke(long) {
    const int64_t start = now();
    const int64_t frozenBefore = frozenMicros_;
    for (;;) {
        checkEnd();
        catchUp(now());
        // The picture the game waits with is shown before it gets its key.
        if (waitingKeystrokes() > 0 && !pictureWaiting()) break;
        frozeFor(sleepUntil(wakeFor(kNever)));
    }
    // The time the game stood waiting for a key is not time it has to make up.
    stoodSince(start, frozenBefore);
}

void RealTimeHost::holdWait(long, int64_t realMicros) {
    const int64_t start = now();
    const int64_t frozenBefore = frozenMicros_;
    for (;;) {
        checkEnd();
        frozeFor(holdWhileFrozen());
        const int64_t until = start + realMicros + (frozenMicros_ - frozenBefore);
        const int64_t at = now();
        catchUp(at);
        if (at >= until && !pictureWaiting()) break;
        frozeFor(sleepUntil(wakeFor(until)));
    }
    stoodSince(start, frozenBefore);
}

void RealTimeHost::waitUntil(int64_t virtualTime) {
    burst_.standStill(virtualMicros());
    keepInStep(virtualTime);
}

void RealTimeHost::keepInStep(int64_t virtualTime) {
    checkEnd();
    frozeFor(keepAnswering(now()));
    while (!pacing_.flatOut) {
        frozeFor(holdWhileFrozen());
        const int64_t at = now();
        const int64_t due = pacer_.dueAt(virtualTime, at);
        catchUp(at);
        if (!Pacer::worthSleeping(due, at, pacing_.slackMicros)) break;
        frozeFor(sleepUntil(wakeFor(due)));
        checkEnd();
    }
    armFrameAlarm();
}

// A loop that only draws passes no deadline of its own: the clock calls back
// when drawing reaches the next picture's time (or, for a host that shows
// its picture when it sleeps, a sleep's worth ahead of real time or a frame
// on), but never before the burst may show.
void RealTimeHost::armFrameAlarm() {
    const int64_t frameOn = pacing_.alarmAtEverySleep ? virtualMicros() + burst_.frame() : kNever;
    int64_t at = frameOn;
    if (pacer_.started() && !pacing_.flatOut) {
        if (const int64_t picture = nextPictureAt(); picture != kNever) at = std::min(at, pacer_.virtualAt(picture));
        if (pacing_.alarmAtEverySleep) at = std::min(at, pacer_.virtualAt(now()) + pacing_.slackMicros + 1);
        at = burst_.showsAt(at);
    }
    if (at != kNever) setTimeAlarm(at);
}
