#include "platform/clock.h"

#include "platform/host.h"
#include "platform/virtual_clock.h"

namespace {
int64_t nowNanos = 0;
int64_t alarmNanos = kNoAlarm;

// Drawing alone has carried the game past the time the host asked to hear
// of: it may show the picture there, as the PC's screen would have.
void ringIfDue() {
    if (nowNanos < alarmNanos) return;
    alarmNanos = kNoAlarm;
    host().timeReached(virtualMicros());
}
}  // namespace

int64_t virtualMicros() { return nowNanos / 1000; }
void advanceVirtualTime(int64_t micros) { nowNanos += micros * 1000; }
void advanceVirtualNanos(int64_t nanos) {
    nowNanos += nanos;
    ringIfDue();
}
void resetClock() {
    nowNanos = 0;
    alarmNanos = kNoAlarm;
}
void setTimeAlarm(int64_t micros) { alarmNanos = micros == kNoAlarm ? kNoAlarm : micros * 1000; }

void delayMs(int16_t ms) {
    if (ms > 0) advanceVirtualTime(int64_t(ms) * 1000);
    host().waitUntil(virtualMicros());
}
