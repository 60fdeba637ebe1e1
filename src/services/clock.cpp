#include "services/clock.h"

#include <limits>

#include "services/clock_state.h"
#include "services/host.h"
#include "services/process_end.h"

namespace {
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();
int64_t nowNanos = 0;
int64_t endAtNanos = kNoLimit;
int64_t alarmNanos = kNoAlarm;

void advance(int64_t nanos) {
    nowNanos += nanos;
    if (nowNanos >= endAtNanos) throw ProcessEnd{0};
}

// Drawing alone has carried the game past the time the host asked to hear
// of: it may show the picture there, as the PC's screen would have.
void ringIfDue() {
    if (nowNanos < alarmNanos) return;
    alarmNanos = kNoAlarm;
    host().timeReached(virtualMicros());
}
}  // namespace

int64_t virtualMicros() { return nowNanos / 1000; }
int64_t virtualNanos() { return nowNanos; }
void advanceVirtualTime(int64_t micros) { advance(micros * 1000); }
void advanceVirtualNanos(int64_t nanos) {
    advance(nanos);
    ringIfDue();
}
void resetClock() {
    nowNanos = 0;
    endAtNanos = kNoLimit;
    alarmNanos = kNoAlarm;
}
ClockSnapshot clockSnapshot() { return {nowNanos, endAtNanos, alarmNanos}; }
void restoreClock(const ClockSnapshot& s) {
    nowNanos = s.nowNanos;
    endAtNanos = s.endAtNanos;
    alarmNanos = s.alarmNanos;
}
void endRunAtVirtualNanos(int64_t nanos) { endAtNanos = nanos; }
void setTimeAlarm(int64_t micros) { alarmNanos = micros == kNoAlarm ? kNoAlarm : micros * 1000; }

void delayMs(int16_t ms) {
    if (ms > 0) advanceVirtualTime(int64_t(ms) * 1000);
    host().waitUntil(virtualMicros());
}
