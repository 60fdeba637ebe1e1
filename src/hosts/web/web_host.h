// The browser page: shows the software screen on the page's canvas, turns
// the page's key events into BIOS keystrokes, and sleeps by giving the
// browser back its thread until the deadline (Emscripten's Asyncify keeps
// the game's blocking loops as they are). The page itself (web/) supplies
// the canvas, the events and the timers.
// Called by the rest of the page's host and the page's program.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/common/controls.h"
#include "hosts/common/real_time_host.h"
#include "hosts/common/screen_changes.h"
#include "hosts/web/web_key_map.h"
#include "services/clock_state.h"
#include "services/host.h"

// The page's real time in microseconds (performance.now): what the host
// paces by and what its touch and pad controls are timed by.
int64_t pageMicros();

struct WebOptions {
    // A replay plays the recording's keys only; typing changes nothing.
    bool typedKeys = true;
    // Virtual time runs as fast as the machine computes it, as the headless
    // host's does; the page still gets its thread back every frame.
    bool flatOut = false;
};

class WebHost : public RealTimeHost {
public:
    // A display refresh, the longest the game keeps the browser's thread.
    static constexpr int64_t kFrameMicros = 16667;

    explicit WebHost(WebOptions options);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    bool displayAvailable() override { return true; }
    void modeChanged(int16_t mode) override;
    HostReport report() const override { return {pictures_, "canvas", ""}; }

    // The page's key events, while the game sleeps.
    static WebHost* current() { return current_; }
    BrowserKeyboard& keyboard() { return keys_; }
    // The page's touch buttons and gamepads (web_controls.cpp).
    ControlFeed& controls() { return controls_; }
    PadFeed& pads() { return pads_; }

private:
    // The page's side of the loop: its clock, its repeats, its sleeps. The
    // picture goes out whenever the browser gets its thread.
    int64_t now() override { return pageMicros(); }
    void catchUp(int64_t now) override;
    int64_t nextDueAt() override { return std::min(keys_.nextRepeatAt(), controls_.nextDueAt()); }
    // Gives the browser its thread until real time `wakeAt`, or until the
    // page has news (a key, the tab hidden or shown), the picture shown first
    // (after a sleep of a moment, the picture shown at most 30 times a second).
    int64_t sleepUntil(int64_t wakeAt) override;
    void stoodStill() override { present(); }
    // A game behind its time, or one running flat out, still gives the
    // browser its thread every frame: a tab that never gets it freezes.
    int64_t keepAnswering(int64_t now) override;

    bool changedSinceShown() const;
    void present();
    // The tab is hidden or the player paused: the game stands still until
    // it goes on; returns how long.
    int64_t pauseWhileHidden();

    static WebHost* current_;
    WebOptions options_;
    bool shown_ = false;
    bool wholeWanted_ = true;
    ScreenChanges changes_;
    std::vector<uint32_t> pixels_;  // the canvas's RGBA pixels, row after row
    long pictures_ = 0;
    int64_t presentedAt_ = 0;  // real time, the last picture shown
    int64_t lastYield_ = 0;
    BrowserKeyboard keys_;
    ControlFeed controls_;
    PadFeed pads_{controls_};
};
