#include "platform/clock.h"

#include "platform/host.h"
#include "platform/virtual_clock.h"

namespace {
int64_t nowNanos = 0;
}

int64_t virtualMicros() { return nowNanos / 1000; }
void advanceVirtualTime(int64_t micros) { nowNanos += micros * 1000; }
void advanceVirtualNanos(int64_t nanos) { nowNanos += nanos; }
void resetClock() { nowNanos = 0; }

void delayMs(int16_t ms) {
    if (ms > 0) advanceVirtualTime(int64_t(ms) * 1000);
    host().waitUntil(virtualMicros());
}
