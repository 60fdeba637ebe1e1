// When a host that shows the game puts up a new picture: at most once a
// refresh of the display, and only when the screen changed. The window keeps
// it in real time; the video in the game's own time, so that a video shows
// the pictures a window would have, each when the window would have.
// Called by the window host and the video host.
#pragma once

#include <cstdint>

class FrameSchedule {
public:
    static constexpr int64_t kSixtyHertzMicros = 16667;

    explicit FrameSchedule(int64_t periodMicros = kSixtyHertzMicros) : period_(periodMicros) {}

    // A refresh of the display the pictures go to.
    void setPeriod(int64_t micros) { period_ = micros; }
    int64_t period() const { return period_; }

    // Whether a picture that waits goes up at `now`.
    bool due(int64_t now) const { return now >= next_; }
    // No new picture before this. A loop that only draws, with no pause and
    // no read, is shown when its drawing carries the game's time here.
    int64_t nextAt() const { return next_; }
    // A picture went up at `now`, or the try failed: the next one is a
    // refresh away either way.
    void shown(int64_t now) { next_ = now + period_; }

private:
    int64_t period_;
    int64_t next_ = 0;
};
