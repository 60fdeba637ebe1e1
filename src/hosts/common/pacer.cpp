/*
 * Keeps one anchor between virtual and real time, set at the first deadline and again after a long
 * lag.
 */
#include "hosts/common/pacer.h"

void Pacer::startAt(int64_t virtualMicros, int64_t now) {
    anchor_ = now - virtualMicros;
    started_ = true;
}

int64_t Pacer::dueAt(int64_t virtualMicros, int64_t now) {
    if (!started_) startAt(virtualMicros, now);
    const int64_t due = anchor_ + virtualMicros;
    if (now - due <= kFallBehindMicros) return due;
    startAt(virtualMicros, now);
    return now;
}
