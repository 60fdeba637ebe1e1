#include "platform/clock.h"

#include "platform/host/host.h"
#include "platform/virtual_clock.h"

namespace {
int64_t now = 0;
}

int64_t virtualMicros() { return now; }
void advanceVirtualTime(int64_t micros) { now += micros; }
void resetClock() { now = 0; }

void delayMs(int16_t ms) {
    if (ms > 0) now += int64_t(ms) * 1000;
    host().waitUntil(now);
}
