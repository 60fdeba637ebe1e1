// The mouse pointer over the window: the game has no use for it, so it is
// hidden in fullscreen, and in a window once it has stood still a while.
// Called by the window host for every motion and as it waits.
#pragma once

#include <cstdint>

class PointerHiding {
public:
    static constexpr int64_t kIdleMicros = 2'000'000;
    void moved(int64_t now);
    // Shows or hides the pointer as the window stands now.
    void update(bool fullscreen, int64_t now);

private:
    int64_t movedAt_ = 0;
    int shown_ = -1;  // as SDL was last told: 1, 0, or -1 before it was told anything
};
