// The video's host: no window and no sleeping, as headless, but it keeps
// the pictures a window replaying the recording would have shown, each at
// the time the window would have shown it, scaled as the window scales
// them. The video's time is the game's time and the waits a window replay
// holds. Called by the process for --video.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/drawing_burst.h"
#include "hosts/common/frame_schedule.h"
#include "hosts/common/scaler.h"
#include "hosts/common/screen_changes.h"
#include "services/host.h"

// One picture as the video's frames take it: width x height pixels, rows
// pitchBytes apart, 32-bit (0xAARRGGBB in the machine's order) or, for a
// picture in the screen's own colours, one colour index a byte.
struct VideoPicture {
    const uint8_t* pixels;
    int width, height, pitchBytes;
    bool indexed;
    const std::vector<PixelRect>& changed;  // what differs from the picture before
};

// Where the pictures go: the encoder, or a test.
class PictureSink {
public:
    virtual ~PictureSink() = default;
    // The picture goes up at `micros` of the video's time.
    virtual void picture(const VideoPicture& picture, int64_t micros) = 0;
    // The video ends at `micros`: the last picture stands until then.
    virtual void end(int64_t micros) = 0;
};

struct VideoLook {
    int width = 640, height = 480;  // the video's frame
    Proportion proportion = kMonitorProportion;
    ScaleMode mode = ScaleMode::smooth;
    bool indexed = false;  // the screen's colour indices rather than 32-bit pixels
    int64_t framePeriodMicros = FrameSchedule::kSixtyHertzMicros;
    // The shape players show the frame in: a frame of the screen's own shape
    // shown as the monitor's 4:3 has pixels taller than wide.
    Proportion shownAs = kMonitorProportion;
};

class VideoHost : public Host {
public:
    VideoHost(const VideoLook& look, PictureSink& sink);

    bool displayAvailable() override { return true; }
    void modeChanged(int16_t mode) override;
    void beforeRead(long read) override;
    void awaitKeystroke(long read) override;  // nobody can type: the run ends
    void holdWait(long read, int64_t realMicros) override;
    void waitUntil(int64_t virtualMicros) override;
    void timeReached(int64_t virtualMicros) override;
    HostReport report() const override;

    // The run has ended: the picture still waiting goes up, and the video
    // ends, a refresh after its last picture at the earliest.
    void finish();
    // The video's time of every picture put up, in order.
    const std::vector<int64_t>& shownAt() const { return shownAt_; }
    // Where the video ends: a refresh after its last picture at the earliest.
    int64_t endsAt() const;

private:
    int64_t now() const;
    bool pictureWaiting() const;
    // The time a waiting picture goes up when the game next stands still:
    // the moment a window's frame falls due, and never before the drawing
    // that made it.
    int64_t waitingPictureAt() const;
    void atPause();
    void present(int64_t at);
    void listenForDrawing();

    VideoLook look_;
    PictureSink& sink_;
    FrameSchedule frames_;
    DrawingBurst burst_;  // in the video's time
    ScreenChanges changes_;
    Scaler scaler_;
    std::vector<uint8_t> picture_;
    bool shown_ = false;
    bool drawn_ = false;   // a picture has gone up
    int64_t held_ = 0;     // the waits held so far, on top of the game's time
    int64_t drawnAt_ = 0;  // the video's time when drawing last went on
    std::vector<int64_t> shownAt_;
};
