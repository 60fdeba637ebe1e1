// The host of the libretro core: the front end calls once a frame, and each
// call runs the game for the next 1/60 s of its time, on a coroutine of its
// own, so that the game's blocking loops stay as they are. A frame falls due
// as the window's picture does: at the pause or read that ends a burst of
// drawing, or inside a loop that has drawn for longer than a frame without
// one. The picture goes to the front end only from the frames it shows: a
// frame run ahead and hidden leaves its changes for the next one shown, and
// a frame shows no picture only when it is the very one last shown.
// Called by the core's run (programs/libretro/core_session.cpp) and its tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "hosts/common/drawing_burst.h"
#include "hosts/common/screen_changes.h"
#include "hosts/libretro/coroutine.h"
#include "services/host.h"
#include "services/keyboard.h"

enum class PixelFormat { xrgb8888, rgb565 };

class LibretroHost : public Host {
public:
    // 1/60 s, to the nanosecond.
    static constexpr int64_t kFrameNanos = 16'666'667;

    LibretroHost() { setPixelFormat(PixelFormat::xrgb8888); }
    ~LibretroHost() override { stop(); }
    LibretroHost(const LibretroHost&) = delete;
    LibretroHost& operator=(const LibretroHost&) = delete;

    // Starts the program afresh on its coroutine: `program` starts the
    // services on this host and runs the game to its end. Nothing runs yet.
    void start(std::function<void()> program);
    // Unwinds the program wherever it stands (the stack's frames end as an
    // exception's would). Nothing is shown.
    void stop();
    bool running() const { return coroutine_ && !coroutine_->finished(); }

    // One frame: the keystrokes enter the buffer as they came, then the game
    // runs until its time reaches the frame's end or it waits for a key.
    // The original's Pause key stops the game's time until the next key,
    // which goes no further. False when the game did not run: it stands
    // paused, or waits with nothing for it (nothing of it changes).
    bool runFrame(std::span<const Keystroke> keys, bool pausePressed);
    // The picture the front end shows after this frame, or null when it is
    // the one it showed last: what changed since the last frame shown, with
    // the PAUSED mark over it while the game stands paused.
    const void* present();
    const void* picture() const { return pictureChanged_ ? pixels_.data() : nullptr; }
    // The picture last shown, for a front end that cannot show one again by itself.
    const void* lastPicture() const { return pixels_.data(); }
    size_t pitchBytes() const { return format_ == PixelFormat::xrgb8888 ? 4 * kScreenWidth : 2 * kScreenWidth; }
    void setPixelFormat(PixelFormat format);
    // The next picture is the whole screen, whatever changed: the front end
    // has nothing of ours on show (the game was loaded, the format changed).
    void showWhole() { wholeWanted_ = true; }
    // The screen was put back from elsewhere: every row is compared with the
    // picture on show.
    void screenReplaced();

    // Where the host stands between frames; with the game's and the
    // services' state it puts a run back where it was.
    struct Pace {
        int64_t frames = 0;               // frames run since the start
        int64_t frameEnd = 0;             // game time at which the last frame ended
        DrawingBurst burst{kFrameNanos};  // in game time
        int64_t readBegan = 0;            // game time when the last read began
        int64_t waitBegan = 0;            // the frame in which the wait standing now began
        bool inRead = false;              // the game stands inside a read
        bool waiting = false;             // ... that waits for a key
        bool paused = false;              // by the Pause key
    };
    const Pace& pace() const { return pace_; }
    void setPace(const Pace& pace) { pace_ = pace; }
    const Coroutine* coroutine() const { return coroutine_.get(); }
    Coroutine* coroutine() { return coroutine_.get(); }
    // The run's coroutine handed out and back, so that a run can be kept
    // aside while another is tried.
    std::unique_ptr<Coroutine> takeCoroutine() { return std::move(coroutine_); }
    void putCoroutine(std::unique_ptr<Coroutine> c);
    // Goes on with `program` on a coroutine of its own from the middle of
    // the frame `pace` stood in, the services put back where they were:
    // runs the rest of that frame. No coroutine may stand: the one before
    // was stopped or taken aside.
    void goOnFrom(const Pace& pace, std::function<void()> program);

    // Host
    bool displayAvailable() override { return true; }
    void modeChanged(int16_t) override {}
    void beforeRead(long read) override;
    void awaitKeystroke(long read) override;
    void waitUntil(int64_t virtualMicros) override;
    void timeReached(int64_t virtualMicros) override;
    void tickEnded(int gameNumber, int tickNumber) override;
    // Told each tick's end and each read's start (for the recording's checks).
    std::function<void(int gameNumber, int tickNumber)> onTickEnded;
    std::function<void(long read)> onRead;
    // A wait ended: its read stood so many frames.
    std::function<void(long read, long frames)> onWaited;

private:
    struct Unwind {};  // thrown from the yield to end the program's frames

    // A burst of drawing ended: every frame that fell due meanwhile ends here.
    void burstEnded();
    void endFrame();
    void armAlarm() const;
    void convert(const SoftwareScreen& screen, int first, int count);

    std::unique_ptr<Coroutine> coroutine_;
    bool unwinding_ = false;
    bool frameEnded_ = false;
    Pace pace_;

    PixelFormat format_ = PixelFormat::xrgb8888;
    uint32_t palette_[16] = {};
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(size_t(kScreenWidth) * kScreenHeight);
    ScreenChanges changes_;
    bool wholeWanted_ = true;
    bool pictureChanged_ = false;
    // The picture on show has the PAUSED mark drawn into it (`marked_`).
    bool markShown_ = false;
    std::unique_ptr<SoftwareScreen> marked_;
};
