// The PC keyboard's typematic: the last key pressed repeats its keystroke
// while it is held. Every host that reads a real keyboard repeats through
// here rather than through its system's own repeat, so a held key walks the
// figure as fast on every machine.
// Called by the rest of the hosts' shared parts, the window host, the page's
// host and the libretro core's host.
#pragma once

#include <cstdint>
#include <functional>

#include "services/keyboard.h"

// The power-on setting: the first repeat half a second after the press,
// then 10.9 a second.
constexpr int64_t kTypematicDelayMicros = 500000;
constexpr int64_t kTypematicPeriodMicros = 91743;  // 1 s / 10.9

class Typematic {
public:
    using Sink = std::function<void(Keystroke)>;
    static constexpr int64_t kNoRepeat = INT64_MAX;

    // A key went down at `now`; what it repeats may be known only later (learn).
    void pressed(int64_t nowMicros) {
        repeating_ = false;
        repeatAt_ = nowMicros + kTypematicDelayMicros;
    }
    // The held key's keystroke: it repeats from now on.
    void learn(Keystroke k) {
        key_ = k;
        repeating_ = true;
    }
    void stop() { repeating_ = false; }
    bool repeating() const { return repeating_; }
    // Gives the repeats due by now.
    void repeatDue(int64_t nowMicros, const Sink& sink);
    // When the next repeat falls due, or kNoRepeat.
    int64_t nextRepeatAt() const { return repeating_ ? repeatAt_ : kNoRepeat; }

private:
    bool repeating_ = false;
    Keystroke key_{};
    int64_t repeatAt_ = 0;
};
