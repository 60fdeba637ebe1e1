// When drawing may show a picture before the game next stands still. The
// game draws in bursts between its pauses and reads: a short burst (an erase
// and its redraw, a lamp) is shown whole at its end, as the PC's beam never
// showed a figure gone for a frame; only drawing that has gone on for a frame
// since the game last stood still (the letters forming, the cheer) is shown
// as it goes. A frame that falls due during a short burst waits for the next
// pause or read. Times are in the host's own unit, the frame in the same.
// Called by the window host, the page's host, the video host and the
// libretro core's host.
#pragma once

#include <algorithm>
#include <cstdint>

class DrawingBurst {
public:
    explicit DrawingBurst(int64_t frame) : frame_(frame) {}

    void setFrame(int64_t frame) { frame_ = frame; }
    int64_t frame() const { return frame_; }
    // The game stood still at `now` (a pause, a wait, a read): a burst begins.
    void standStill(int64_t now) { startedAt_ = now; }
    // No picture from inside the burst before this.
    int64_t drawingShowsAt() const { return startedAt_ + frame_; }
    // The time a picture due at `frameDue` goes up while the game draws.
    int64_t showsAt(int64_t frameDue) const { return std::max(frameDue, drawingShowsAt()); }
    bool drawingMayShow(int64_t now, int64_t frameDue) const { return now >= showsAt(frameDue); }

private:
    int64_t frame_;
    int64_t startedAt_ = 0;
};
