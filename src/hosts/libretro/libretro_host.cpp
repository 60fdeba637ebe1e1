/*
 * Runs a blocking program in slices of one frame. runFrame() queues the keys, moves pace_.frameEnd
 * on and resumes the coroutine; the program's reads, waits and time alarms call back into the
 * host, which yields through endFrame() once the frame is over. present() then converts the
 * changed rows into pixels_. Both sides share pace_, so what the callbacks leave there decides
 * whether the next runFrame() resumes the program at all.
 */
#include "hosts/libretro/libretro_host.h"

#include <algorithm>
#include <cstring>

#include "hosts/common/palette_rows.h"
#include "hosts/common/paused_mark.h"
#include "services/clock_state.h"
#include "services/keyboard_state.h"
#include "services/screen.h"

void LibretroHost::start(std::function<void()> program) {
    stop();
    pace_ = Pace{};
    changes_ = ScreenChanges{};
    wholeWanted_ = true;
    coroutine_ = std::make_unique<Coroutine>([this, program = std::move(program)] {
        // The title draws its letters before it first pauses or reads.
        armAlarm();
        // Unwind has to be caught inside the body: the coroutine's stack has no outer frame that
        // could catch it.
        try {
            program();
        } catch (const Unwind&) {
        }
    });
}

void LibretroHost::goOnFrom(const Pace& pace, std::function<void()> program) {
    pace_ = pace;
    coroutine_ = std::make_unique<Coroutine>([program = std::move(program)] {
        try {
            program();
        } catch (const Unwind&) {
        }
    });
    // Neither the frame count nor the frame's end is advanced, because this finishes a frame
    // already counted.
    frameEnded_ = false;
    while (!frameEnded_ && running()) coroutine_->resume();
}

void LibretroHost::stop() {
    // A program that never ran has nothing to unwind.
    if (running() && coroutine_->begun()) {
        // With the flag set, endFrame() throws as soon as its yield returns, so the program's
        // locals are destroyed before the stack under them is released.
        unwinding_ = true;
        coroutine_->resume();
        unwinding_ = false;
    }
    coroutine_.reset();
    setTimeAlarm(kNoAlarm);
}

void LibretroHost::putCoroutine(std::unique_ptr<Coroutine> c) {
    stop();
    coroutine_ = std::move(c);
}

void LibretroHost::setPixelFormat(PixelFormat format) {
    format_ = format;
    for (int i = 0; i < 16; ++i) {
        const uint32_t c = kEgaPalette[i];
        // For rgb565 each channel keeps its top bits: 0xAA5500 gives red 21, green 21, blue 0,
        // packed as 0xAAA0.
        palette_[i] =
            format == PixelFormat::xrgb8888 ? c : ((c >> 19 & 0x1F) << 11) | ((c >> 10 & 0x3F) << 5) | (c >> 3 & 0x1F);
    }
    wholeWanted_ = true;
}

bool LibretroHost::runFrame(std::span<const Keystroke> keys, bool pausePressed) {
    ++pace_.frames;
    if (pace_.paused) {
        if (keys.empty() && !pausePressed) return false;
        pace_.paused = false;  // the key that ends the pause goes no further
    } else {
        // Keys arriving together with Pause are still queued, and the program finds them after the
        // pause.
        for (const Keystroke& k : keys) pushKeystroke(k);
        if (pausePressed) pace_.paused = true;
    }
    if (pace_.paused || !running()) return false;
    // This moves on even if the wait goes on below; awaitKeystroke() sets the end afresh from the
    // game's time when a key comes.
    pace_.frameEnd += kFrameNanos;
    // A wait with no key for it would only wait again.
    if (pace_.waiting && waitingKeystrokes() == 0) return false;
    frameEnded_ = false;
    while (!frameEnded_ && running()) coroutine_->resume();
    return true;
}

void LibretroHost::endFrame() {
    frameEnded_ = true;
    coroutine_->yield();
    if (unwinding_) throw Unwind{};
}

// A frame ends inside a loop that only draws once the burst may show.
void LibretroHost::armAlarm() const { setTimeAlarm((pace_.burst.showsAt(pace_.frameEnd) + 999) / 1000); }

// Each endFrame() returns only after runFrame() has moved the end on, so a long wait spans several
// frames. With time at 50 ms and the end at 16.666667 ms, two frames end here; the third end,
// 50.000001 ms, is still ahead.
void LibretroHost::burstEnded() {
    while (virtualNanos() >= pace_.frameEnd) endFrame();
    pace_.burst.standStill(virtualNanos());
    armAlarm();
}

void LibretroHost::beforeRead(long read) {
    if (onRead) onRead(read);
    // Recorded before burstEnded(), which may yield: pace() must already describe this read
    // between frames.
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
void LibretroHost::awaitKeystroke(long read) {
    pace_.inRead = pace_.waiting = true;
    // A wait begun in frame 100 and answered in frame 130 reports 30; paused frames count too, as
    // runFrame() counts before it looks at the pause.
    pace_.waitBegan = pace_.frames;
    while (waitingKeystrokes() == 0) endFrame();
    pace_.inRead = pace_.waiting = false;
    if (onWaited) onWaited(read, pace_.frames - pace_.waitBegan);
    pace_.frameEnd = virtualNanos() + kFrameNanos;
    pace_.burst.standStill(virtualNanos());
    armAlarm();
}

void LibretroHost::tickEnded(int gameNumber, int tickNumber) {
    if (onTickEnded) onTickEnded(gameNumber, tickNumber);
}

void LibretroHost::screenReplaced() {
    SoftwareScreen& screen = softwareScreen();
    std::fill(std::begin(screen.rowWritten), std::end(screen.rowWritten), true);
    ++screen.changes;
}

void LibretroHost::convert(const SoftwareScreen& screen, int first, int count) {
    if (format_ == PixelFormat::xrgb8888) {
        convertRows(screen, first, count, palette_, &pixels_[size_t(first) * kScreenWidth], 4 * kScreenWidth);
        return;
    }
    // The 16-bit pixels lie packed in the same buffer, so the row offset is counted in uint16_t
    // after the cast.
    auto* out = reinterpret_cast<uint16_t*>(pixels_.data()) + size_t(first) * kScreenWidth;
    for (int y = first; y < first + count; ++y)
        for (int x = 0; x < kScreenWidth; ++x) *out++ = static_cast<uint16_t>(palette_[screen.pixel[y][x]]);
}

const void* LibretroHost::present() {
    SoftwareScreen& screen = softwareScreen();
    SoftwareScreen* shown = &screen;
    const MarkBox& box = kPausedMarkBox;
    if (pace_.paused) {
        const bool painted =
            std::find(std::begin(screen.rowWritten), std::end(screen.rowWritten), true) != std::end(screen.rowWritten);
        if (markShown_ && !painted && !wholeWanted_) {
            pictureChanged_ = false;
            return nullptr;
        }
        // The screen with the mark over it takes the screen's place in the
        // picture; the rows it covers are compared again once it goes.
        if (!marked_) marked_ = std::make_unique<SoftwareScreen>();
        drawPausedMark(screen, *marked_);
        std::fill(std::begin(marked_->rowWritten), std::end(marked_->rowWritten), true);
        marked_->changes = screen.changes + 1;
        // Clearing the flags lets the next paused call tell whether anything was painted since; if
        // not, it returns null.
        std::fill(std::begin(screen.rowWritten), std::end(screen.rowWritten), false);
        shown = marked_.get();
        markShown_ = true;
    } else if (markShown_) {
        std::fill(&screen.rowWritten[box.top], &screen.rowWritten[box.top + box.height], true);
        ++screen.changes;
        markShown_ = false;
    }
    const bool whole = wholeWanted_;
    wholeWanted_ = false;
    const std::vector<RowSpan> spans = changes_.take(*shown);
    pictureChanged_ = whole || !spans.empty();
    if (whole)
        convert(*shown, 0, kScreenHeight);
    else
        for (const RowSpan& s : spans) convert(*shown, s.first, s.last - s.first + 1);
    return picture();
}
