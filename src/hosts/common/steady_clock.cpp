/*
 * Reads a monotonic clock, so the later of two readings is never smaller.
 */
#include "hosts/common/steady_clock.h"

#include <chrono>

int64_t steadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
