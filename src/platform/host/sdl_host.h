// The desktop window: SDL2 shows the software screen, turns the keyboard
// into BIOS keystrokes and sleeps to keep the game at its own pace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host/key_map.h"
#include "platform/host/pacer.h"
#include "platform/host/presenter.h"
#include "platform/host/window_options.h"

class SdlHost : public Host {
public:
    explicit SdlHost(WindowOptions options = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // A replay plays the recording's keys only: typing in the window then
    // changes nothing, though the window still closes.
    void ignoreTypedKeys() { typedKeys_ = false; }

    bool displayAvailable() override;  // opens the window, hidden
    void modeChanged(int16_t mode) override;
    void beforeRead(long read) override;
    void awaitKeystroke(long read) override;
    void waitUntil(int64_t virtualMicros) override;
    void timeReached(int64_t virtualMicros) override;
    HostReport report() const override;

private:
    bool openWindow();
    bool choosePresenter();
    void closeWindow();

    // Events: all that are waiting; or the first to come before wakeAt.
    void handlePendingEvents();
    void pumpEventsIfDue(int64_t now);
    void waitForEvents(int64_t wakeAt);
    void handle(const SDL_Event& event);
    // The typematic and a picture that is due.
    void catchUp(int64_t now);
    bool pictureWaiting() const;
    void present(int64_t now);
    std::vector<RowSpan> changedRows();
    void armFrameAlarm();

    WindowOptions options_;
    bool typedKeys_ = true;
    bool videoUp_ = false;
    bool shown_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;

    uint64_t shownChanges_ = 0;         // softwareScreen().changes in the last picture
    std::vector<uint8_t> shownPixels_;  // the colour indices of the last picture, row after row
    bool wholeWanted_ = true;           // the window lost its picture (new, exposed, resized)
    long pictures_ = 0;
    int64_t frameMicros_ = 16667;  // a refresh of the display
    int64_t nextFrameAt_ = 0;      // no new picture before this
    int64_t lastPump_ = 0;

    Pacer pacer_;
    KeyboardFeed keys_;
};
