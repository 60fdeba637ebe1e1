// Game time is virtual: pauses and the modelled cost of drawing advance it; a
// host that shows the game keeps real time in step by sleeping to it.
// Called by the rest of the services, the hosts' shared parts, the window
// host, the page's host, the video host, the libretro core's host, the
// libretro core, the session and the tests.
#pragma once

#include <cstdint>
#include <limits>

constexpr int64_t kNoAlarm = std::numeric_limits<int64_t>::max();

int64_t virtualMicros();
int64_t virtualNanos();
void advanceVirtualTime(int64_t micros);
// Drawing's cost: may call Host::timeReached when it passes the alarm.
void advanceVirtualNanos(int64_t nanos);
void resetClock();  // time zero, no limit, no alarm

// A replay of a run that was stopped between two reads ends where it was
// stopped: the moment game time reaches `nanos` (ProcessEnd with status 0).
void endRunAtVirtualNanos(int64_t nanos);
// The clock as it stands, for a host that puts a run back where it was.
struct ClockSnapshot {
    int64_t nowNanos, endAtNanos, alarmNanos;
};
ClockSnapshot clockSnapshot();
void restoreClock(const ClockSnapshot& snapshot);

// Host::timeReached is called once when drawing carries virtual time to or
// past this; kNoAlarm disarms it. Pauses never ring it: they wait anyway.
void setTimeAlarm(int64_t virtualMicros);
