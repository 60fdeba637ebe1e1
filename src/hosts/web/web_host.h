// The browser page: shows the software screen on the page's canvas, turns
// the page's key events into BIOS keystrokes, and sleeps by giving the
// browser back its thread until the deadline (Emscripten's Asyncify keeps
// the game's blocking loops as they are). The page itself (web/) supplies
// the canvas, the events and the timers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/common/controls.h"
#include "hosts/common/drawing_burst.h"
#include "hosts/common/pacer.h"
#include "hosts/common/screen_changes.h"
#include "hosts/web/web_key_map.h"
#include "services/host.h"
#include "services/virtual_clock.h"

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

class WebHost : public Host {
public:
    // A display refresh, the longest the game keeps the browser's thread.
    static constexpr int64_t kFrameMicros = 16667;

    explicit WebHost(WebOptions options);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    bool displayAvailable() override { return true; }
    void modeChanged(int16_t mode) override;
    // A read keeps real time in step too, so that loops which only draw and
    // poll the keyboard run at the modelled speed and leave the processor idle.
    void beforeRead(long) override { keepInStep(virtualMicros()); }
    void awaitKeystroke(long read) override;
    void holdWait(long read, int64_t realMicros) override;
    void waitUntil(int64_t virtualMicros) override;
    void timeReached(int64_t virtualMicros) override { keepInStep(virtualMicros); }
    HostReport report() const override { return {pictures_, "canvas", ""}; }

    // The page's key events, while the game sleeps.
    static WebHost* current() { return current_; }
    BrowserKeyboard& keyboard() { return keys_; }
    // The page's touch buttons and gamepads (web_controls.cpp).
    ControlFeed& controls() { return controls_; }
    PadFeed& pads() { return pads_; }

private:
    bool pictureWaiting() const;
    void present();
    // Gives the browser its thread until real time `wakeAt`, or until the
    // page has news (a key, the tab hidden or shown), the picture shown first.
    void sleepUntil(int64_t wakeAt);
    void yieldNow();
    // The tab is hidden or the player paused: the game stands still until
    // it goes on.
    void pauseWhileHidden();
    // The game stood still since `start`, real time: not time it has to make
    // up (the time it stood paused has been put aside already).
    void stoodSince(int64_t start, int64_t pausedBefore);
    // Real time in step with virtual time; the picture goes out when the
    // browser gets its thread.
    void keepInStep(int64_t virtualMicros);
    void armFrameAlarm();
    // The keyboard's and the other controls' repeats.
    void repeatDue(int64_t now);
    int64_t nextRepeatAt() const { return std::min(keys_.nextRepeatAt(), controls_.nextDueAt()); }

    static WebHost* current_;
    WebOptions options_;
    bool shown_ = false;
    bool wholeWanted_ = true;
    ScreenChanges changes_;
    std::vector<uint32_t> pixels_;  // the canvas's RGBA pixels, row after row
    long pictures_ = 0;
    int64_t lastYield_ = 0;
    int64_t pausedMicros_ = 0;          // all the time the tab was hidden
    DrawingBurst burst_{kFrameMicros};  // in virtual time
    Pacer pacer_;
    BrowserKeyboard keys_;
    ControlFeed controls_;
    PadFeed pads_{controls_};
};
