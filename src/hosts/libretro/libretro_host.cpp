#include "hosts/libretro/libretro_host.h"

#include <algorithm>

#include "hosts/common/palette_rows.h"
#include "services/clock_state.h"
#include "services/keyboard_state.h"
#include "services/screen.h"

void LibretroHost::start(std::function<void()> program) {
    stop();
    pace_ = Pace{};
    changes_ = ScreenChanges{};
    wholeWanted_ = true;
    coroutine_.emplace([this, program = std::move(program)] {
        // The title draws its letters before it first pauses or reads.
        armAlarm();
        try {
            program();
        } catch (const Unwind&) {
        }
    });
}

void LibretroHost::stop() {
    if (running()) {
        unwinding_ = true;
        coroutine_->resume();
        unwinding_ = false;
    }
    coroutine_.reset();
    setTimeAlarm(kNoAlarm);
}

void LibretroHost::setPixelFormat(PixelFormat format) {
    format_ = format;
    for (int i = 0; i < 16; ++i) {
        const uint32_t c = kEgaPalette[i];
        palette_[i] =
            format == PixelFormat::xrgb8888 ? c : ((c >> 19 & 0x1F) << 11) | ((c >> 10 & 0x3F) << 5) | (c >> 3 & 0x1F);
    }
    wholeWanted_ = true;
}

void LibretroHost::runFrame(std::span<const Keystroke> keys, bool pausePressed) {
    ++pace_.frames;
    pictureChanged_ = false;
    if (pace_.paused) {
        if (keys.empty() && !pausePressed) return takePicture();
        pace_.paused = false;  // the key that ends the pause goes no further
    } else {
        for (const Keystroke& k : keys) pushKeystroke(k);
        if (pausePressed) pace_.paused = true;
    }
    if (pace_.paused || !running()) return takePicture();
    pace_.frameEnd += kFrameNanos;
    frameEnded_ = false;
    while (!frameEnded_ && running()) coroutine_->resume();
    takePicture();
}

void LibretroHost::endFrame() {
    frameEnded_ = true;
    coroutine_->yield();
    if (unwinding_) throw Unwind{};
}

// A frame ends inside a loop that only draws once the burst may show.
void LibretroHost::armAlarm() const { setTimeAlarm((pace_.burst.showsAt(pace_.frameEnd) + 999) / 1000); }

void LibretroHost::burstEnded() {
    while (virtualNanos() >= pace_.frameEnd) endFrame();
    pace_.burst.standStill(virtualNanos());
    armAlarm();
}

void LibretroHost::beforeRead(long read) {
    if (onRead) onRead(read);
    pace_.readBegan = virtualNanos();
    pace_.inRead = true;
    burstEnded();
    pace_.inRead = false;
}

void LibretroHost::waitUntil(int64_t) { burstEnded(); }

void LibretroHost::timeReached(int64_t) {
    const int64_t now = virtualNanos();
    if (pace_.burst.drawingMayShow(now, pace_.frameEnd)) endFrame();
    armAlarm();
}

// The game stands still while it waits: its time goes on from where it
// stopped once the key has come.
void LibretroHost::awaitKeystroke(long) {
    pace_.inRead = pace_.waiting = true;
    while (waitingKeystrokes() == 0) endFrame();
    pace_.inRead = pace_.waiting = false;
    pace_.frameEnd = virtualNanos() + kFrameNanos;
    pace_.burst.standStill(virtualNanos());
    armAlarm();
}

void LibretroHost::tickEnded(int gameNumber, int tickNumber) {
    if (onTickEnded) onTickEnded(gameNumber, tickNumber);
}

void LibretroHost::takePicture() {
    if (!showing_) return;
    const bool whole = wholeWanted_;
    wholeWanted_ = false;
    const std::vector<RowSpan> spans = changes_.take(softwareScreen());
    pictureChanged_ = whole || !spans.empty();
    const SoftwareScreen& screen = softwareScreen();
    auto convert = [&](int first, int count) {
        if (format_ == PixelFormat::xrgb8888) {
            convertRows(screen, first, count, palette_, &pixels_[size_t(first) * kScreenWidth], 4 * kScreenWidth);
            return;
        }
        auto* out = reinterpret_cast<uint16_t*>(pixels_.data()) + size_t(first) * kScreenWidth;
        for (int y = first; y < first + count; ++y)
            for (int x = 0; x < kScreenWidth; ++x) *out++ = static_cast<uint16_t>(palette_[screen.pixel[y][x]]);
    };
    if (whole) return convert(0, kScreenHeight);
    for (const RowSpan& s : spans) convert(s.first, s.last - s.first + 1);
}
