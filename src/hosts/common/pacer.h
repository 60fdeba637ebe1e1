// Real time kept in step with the game's virtual time. Virtual time v falls
// due at the real time anchor + v: every deadline is absolute, so a wake that
// comes late (a coarse timer, a busy machine) is made up by the next one
// instead of adding up, and the game keeps its pace on average.
// Used within the hosts' shared parts, and by the tests.
#pragma once

#include <cstdint>

class Pacer {
public:
    // A game that fell this far behind (a stalled machine, a suspended
    // process) picks up from where it is instead of racing to catch up.
    static constexpr int64_t kFallBehindMicros = 250'000;
    // Closer than this to its deadline, the game goes on at once rather than
    // sleeping: the title's glow reaches a deadline with every cell it draws
    // and a tick has four pauses of 10 ms, and a sleep for each would cost
    // more than it keeps in step. Less than a picture of a 60 Hz screen ahead
    // of real time, nobody sees the difference.
    static constexpr int64_t kSlackMicros = 12'000;

    // The real time at which virtual time v falls due, now being `now`.
    int64_t dueAt(int64_t virtualMicros, int64_t now);
    // Whether a host at real time `now` sleeps before going on to a deadline.
    static bool worthSleeping(int64_t due, int64_t now, int64_t slack = kSlackMicros) { return due - now > slack; }
    // Virtual time v is shown at real time `now`: the game's time starts to
    // count from here (when its screen first appears).
    void startAt(int64_t virtualMicros, int64_t now);
    // Real time that passed without the game's time running (waiting for a
    // key, paused): it is not made up afterwards.
    void standStill(int64_t realMicros) { anchor_ += realMicros; }
    // The virtual time that falls due at real time t.
    int64_t virtualAt(int64_t realMicros) const { return realMicros - anchor_; }
    bool started() const { return started_; }

private:
    bool started_ = false;
    int64_t anchor_ = 0;  // the real time at virtual time zero
};
