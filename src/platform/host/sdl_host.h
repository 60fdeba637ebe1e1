// The desktop window: SDL2 shows the software screen, turns the keyboard
// into BIOS keystrokes and sleeps to keep the game at its own pace.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/host/key_map.h"
#include "platform/screen.h"

// How one screen pixel is shown. The monitors of the time stretched the
// 640 x 350 picture over a 4:3 tube, each pixel 1.37 times as tall as wide.
enum class PixelShape { monitor, square };

// Turns rows of colour indices of the screen into 32-bit pixels: out is
// where row firstRow goes, each row of kScreenWidth pixels pitchBytes after
// the one before, and palette[i] is colour i in the destination's format.
void convertRows(const SoftwareScreen& screen, int firstRow, int rowCount, const uint32_t (&palette)[16], void* out,
                 int pitchBytes);
// The whole screen: out holds kScreenHeight rows.
inline void convertScreen(const SoftwareScreen& screen, const uint32_t (&palette)[16], void* out, int pitchBytes) {
    convertRows(screen, 0, kScreenHeight, palette, out, pitchBytes);
}

class SdlHost : public Host {
public:
    SdlHost() : SdlHost(PixelShape::monitor) {}
    explicit SdlHost(PixelShape shape);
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

private:
    bool openWindow();
    void closeWindow();
    bool makeTextures();
    void dropTextures();
    void layOut();

    // Events: all that are waiting; or the first to come before wakeAt.
    void handlePendingEvents();
    void waitForEvents(int64_t wakeAt);
    void handle(const SDL_Event& event);
    // The screen, the typematic and a picture that is due.
    void catchUp(int64_t now);
    bool pictureWaiting() const;
    void present(int64_t now);
    void takeChangedRows();

    PixelShape shape_;
    bool typedKeys_ = true;
    bool videoUp_ = false;
    bool shown_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* screenTexture_ = nullptr;  // 640 x 350, the screen's own pixels
    SDL_Texture* scaledTexture_ = nullptr;  // the screen blown up by whole numbers
    uint32_t textureFormat_ = 0;
    uint32_t palette_[16] = {};
    int maxTextureWidth_ = 0, maxTextureHeight_ = 0;
    SDL_Rect picture_{};           // where the picture goes in the window
    int scaleX_ = 1, scaleY_ = 1;  // of scaledTexture_

    uint64_t shownChanges_ = 0;         // softwareScreen().changes in the texture
    std::vector<uint8_t> shownPixels_;  // the colour indices in the texture, row after row
    bool textureStale_ = true;          // the texture does not hold the screen yet
    bool scaledStale_ = true;           // scaledTexture_ does not hold the texture yet
    bool redrawWanted_ = false;         // the window lost its picture (exposed, resized)
    int64_t frameMicros_ = 16667;
    int64_t nextFrameAt_ = 0;  // no new picture before this

    bool anchored_ = false;
    int64_t anchor_ = 0;  // real time at virtual time zero

    KeyboardFeed keys_;
};
