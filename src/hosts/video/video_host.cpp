#include "hosts/video/video_host.h"

#include <algorithm>
#include <cstdio>

#include "hosts/common/signals.h"
#include "services/clock_state.h"
#include "services/graphics.h"
#include "services/process_end.h"
#include "services/screen.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

}  // namespace

VideoHost::VideoHost(const VideoLook& look, PictureSink& sink)
    : look_(look),
      sink_(sink),
      frames_(look.framePeriodMicros),
      burst_(look.framePeriodMicros),
      scaler_(look.width, look.height, look.proportion, look.mode),
      picture_(static_cast<size_t>(look.width) * look.height * (look.indexed ? 1 : 4)) {}

int64_t VideoHost::now() const { return virtualMicros() + held_; }

bool VideoHost::pictureWaiting() const { return shown_ && changes_.pending(softwareScreen()); }

int64_t VideoHost::waitingPictureAt() const { return std::max(frames_.nextAt(), drawnAt_); }

void VideoHost::modeChanged(int16_t mode) {
    shown_ = mode == kGraphicsMode;
    if (!shown_) return;
    // The window shows the screen the moment it appears.
    burst_.standStill(now());
    present(now());
    listenForDrawing();
}

// The clock calls back after every drawing call: the video knows when the
// drawing that made a picture ended, and a loop that only draws is shown
// when its drawing reaches a frame's time, once the burst may show, as in
// the window.
void VideoHost::listenForDrawing() { setTimeAlarm(shown_ ? virtualMicros() : kNoAlarm); }

void VideoHost::timeReached(int64_t) {
    drawnAt_ = now();
    if (pictureWaiting() && burst_.drawingMayShow(drawnAt_, frames_.nextAt())) present(drawnAt_);
    listenForDrawing();
}

// A pause or a read: the window sleeps to the game's time, and a frame that
// falls due meanwhile shows what was drawn.
void VideoHost::atPause() {
    if (pictureWaiting() && waitingPictureAt() <= now()) present(waitingPictureAt());
    listenForDrawing();
}

void VideoHost::beforeRead(long) {
    endRunIfSignalled();
    atPause();
}

void VideoHost::waitUntil(int64_t) {
    endRunIfSignalled();
    atPause();
    burst_.standStill(now());
}

void VideoHost::awaitKeystroke(long) { throw ProcessEnd{0}; }

// The window holds the waiting screen as long as the recorded game stood
// there, and longer if its picture is not up yet.
void VideoHost::holdWait(long, int64_t realMicros) {
    const int64_t start = now();
    int64_t stood = realMicros;
    if (pictureWaiting()) {
        const int64_t at = waitingPictureAt();
        present(at);
        stood = std::max(stood, at - start);
    }
    held_ += stood;
    burst_.standStill(now());
    listenForDrawing();
}

void VideoHost::present(int64_t at) {
    // As in the window: whether or not anything differs, the next picture
    // is a refresh away.
    frames_.shown(at);
    const std::vector<RowSpan> spans = changes_.take(softwareScreen());
    if (drawn_ && spans.empty()) return;
    uint32_t palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = kOpaque | kEgaPalette[i];
    const int pitch = look_.width * (look_.indexed ? 1 : 4);
    std::vector<PixelRect> changed;
    const SoftwareScreen& screen = softwareScreen();
    if (!drawn_) {
        changed.push_back(look_.indexed ? scaler_.pickColours(screen, 0, kScreenHeight - 1, picture_.data(), pitch)
                                        : scaler_.redraw(screen, palette, picture_.data(), pitch));
    } else {
        for (const RowSpan& s : spans) {
            const PixelRect r =
                look_.indexed
                    ? scaler_.pickColours(screen, s.first, s.last, picture_.data(), pitch)
                    : scaler_.update(screen, palette, {s.left, s.first, s.right - s.left + 1, s.last - s.first + 1},
                                     picture_.data(), pitch);
            if (!r.empty()) changed.push_back(r);
        }
    }
    drawn_ = true;
    shownAt_.push_back(at);
    sink_.picture({picture_.data(), look_.width, look_.height, pitch, look_.indexed, changed}, at);
}

void VideoHost::finish() {
    if (pictureWaiting()) present(waitingPictureAt());
    setTimeAlarm(kNoAlarm);
    sink_.end(endsAt());
}

int64_t VideoHost::endsAt() const {
    return shownAt_.empty() ? now() : std::max(now(), shownAt_.back() + frames_.period());
}

HostReport VideoHost::report() const {
    char length[64];
    std::snprintf(length, sizeof length, "video (%.2f s long)", double(endsAt()) / 1e6);
    return {static_cast<long>(shownAt_.size()), length, ""};
}
