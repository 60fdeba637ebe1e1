#include "platform/host/sdl_host.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/graphics.h"
#include "platform/host/signals.h"
#include "platform/keyboard_buffer.h"
#include "platform/process_end.h"
#include "platform/virtual_clock.h"

namespace {

// A game that fell this far behind (a stalled machine, a suspended process)
// picks up from where it is instead of racing to catch up.
constexpr int64_t kFallBehindMicros = 250000;
// SDL's wait does not end when a signal arrives, so no wait is longer than
// this: SIGINT and SIGTERM are noticed within a tenth of a second.
constexpr int64_t kLongestWaitMs = 100;
// The window's first size is a whole multiple of the picture's that takes no
// more than this part of the desktop.
constexpr double kDesktopShare = 0.95;  // a 1080-line desktop gets 1280 x 960

int64_t nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The proportions the picture is shown in.
struct Proportion {
    int width, height;
};
Proportion proportionOf(PixelShape shape) {
    return shape == PixelShape::monitor ? Proportion{640, 480} : Proportion{kScreenWidth, kScreenHeight};
}

// A 32-bit format the renderer takes without converting, ARGB8888 if it can.
uint32_t chooseTextureFormat(const SDL_RendererInfo& info) {
    for (uint32_t i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888) return SDL_PIXELFORMAT_ARGB8888;
    for (uint32_t i = 0; i < info.num_texture_formats; ++i) {
        const uint32_t f = info.texture_formats[i];
        if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_BYTESPERPIXEL(f) == 4 && SDL_ISPIXELFORMAT_PACKED(f)) return f;
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

std::string lowerCase(const char* text) {
    std::string s = text;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// SDL falls back on drivers that draw into memory when no display answers;
// nobody would see the game there. They count only when asked for by name.
bool showsOnAScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const bool offscreen = SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
                           SDL_strcasecmp(driver, "evdev") == 0;
    if (!offscreen) return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && lowerCase(asked).find(lowerCase(driver)) != std::string::npos;
}

}  // namespace

void convertRows(const SoftwareScreen& screen, int firstRow, int rowCount, const uint32_t (&palette)[16], void* out,
                 int pitchBytes) {
    // Two pixels at a time from a table of every pair of colours: half the
    // look-ups and stores of one at a time, and the table (2 KB) stays in cache.
    static_assert(kScreenWidth % 2 == 0);
    uint64_t pair[256];
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) {
            const uint32_t two[2] = {palette[a], palette[b]};  // a on the left, in memory order
            std::memcpy(&pair[a | b << 4], two, sizeof two);
        }
    auto* base = static_cast<unsigned char*>(out);
    for (int i = 0; i < rowCount; ++i) {
        unsigned char* row = base + static_cast<ptrdiff_t>(i) * pitchBytes;
        const uint8_t* src = screen.pixel[firstRow + i];
        for (int x = 0; x < kScreenWidth; x += 2) {
            const uint64_t two = pair[(src[x] & 15) | (src[x + 1] & 15) << 4];
            std::memcpy(row + x * 4, &two, sizeof two);
        }
    }
}

SdlHost::SdlHost(PixelShape shape)
    : shape_(shape), keys_([this](Keystroke k) {
          if (typedKeys_) pushKeystroke(k);
      }) {}

SdlHost::~SdlHost() {
    closeWindow();
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool SdlHost::displayAvailable() {
    if (window_) return true;
    // The program's own handlers end the run on SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A game in a window leaves the desktop's compositor alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The host paces the pictures itself; a present never waits for the display.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (!videoUp_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoUp_ = true;
        if (!showsOnAScreen()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            videoUp_ = false;
            return false;
        }
    }
    if (openWindow()) return true;
    closeWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
    return false;
}

bool SdlHost::openWindow() {
    const Proportion p = proportionOf(shape_);
    int times = 1;
    SDL_Rect desk;
    if (SDL_GetDisplayUsableBounds(0, &desk) == 0)
        while (p.width * (times + 1) <= desk.w * kDesktopShare && p.height * (times + 1) <= desk.h * kDesktopShare)
            ++times;
    window_ = SDL_CreateWindow("KELVORA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, p.width * times,
                               p.height * times, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, p.width / 2, p.height / 2);

    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
    maxTextureWidth_ = info.max_texture_width;
    maxTextureHeight_ = info.max_texture_height;
    textureFormat_ = chooseTextureFormat(info);
    return makeTextures();
}

void SdlHost::closeWindow() {
    dropTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    shown_ = false;
}

bool SdlHost::makeTextures() {
    screenTexture_ =
        SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!screenTexture_) return false;
    SDL_SetTextureBlendMode(screenTexture_, SDL_BLENDMODE_NONE);
    SDL_PixelFormat* format = SDL_AllocFormat(textureFormat_);
    if (!format) return false;
    for (int i = 0; i < 16; ++i) {
        const uint32_t rgb = kEgaPalette[i];
        palette_[i] = SDL_MapRGBA(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                  static_cast<Uint8>(rgb), 255);
    }
    SDL_FreeFormat(format);
    textureStale_ = true;
    layOut();
    return true;
}

void SdlHost::dropTextures() {
    if (scaledTexture_) SDL_DestroyTexture(scaledTexture_);
    if (screenTexture_) SDL_DestroyTexture(screenTexture_);
    scaledTexture_ = screenTexture_ = nullptr;
    scaleX_ = scaleY_ = 0;
}

// Where the picture goes in the window, and the whole-number enlargement it is
// drawn at first: sharp pixels to at least the size shown, then smoothed down
// to it, so that no pixel comes out a row or a column wider than the next.
void SdlHost::layOut() {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW < 1 || outH < 1) return;
    const Proportion p = proportionOf(shape_);
    int w = outW, h = outH;
    if (int64_t(outW) * p.height > int64_t(outH) * p.width)
        w = static_cast<int>((int64_t(outH) * p.width * 2 + p.height) / (2 * p.height));
    else
        h = static_cast<int>((int64_t(outW) * p.height * 2 + p.width) / (2 * p.width));
    picture_ = {(outW - w) / 2, (outH - h) / 2, w, h};

    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24 &&
        mode.refresh_rate <= 500)
        frameMicros_ = 1000000 / mode.refresh_rate;

    int sx = (w + kScreenWidth - 1) / kScreenWidth, sy = (h + kScreenHeight - 1) / kScreenHeight;
    if (maxTextureWidth_ > 0) sx = std::min(sx, maxTextureWidth_ / kScreenWidth);
    if (maxTextureHeight_ > 0) sy = std::min(sy, maxTextureHeight_ / kScreenHeight);
    sx = std::max(sx, 1);
    sy = std::max(sy, 1);
    redrawWanted_ = true;
    if (sx == scaleX_ && sy == scaleY_) return;

    if (scaledTexture_) SDL_DestroyTexture(scaledTexture_);
    scaledTexture_ = nullptr;
    scaleX_ = sx;
    scaleY_ = sy;
    if (SDL_RenderTargetSupported(renderer_))
        scaledTexture_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_TARGET, kScreenWidth * sx,
                                           kScreenHeight * sy);
    if (scaledTexture_) {
        SDL_SetTextureBlendMode(scaledTexture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(scaledTexture_, SDL_ScaleModeLinear);
        SDL_SetTextureScaleMode(screenTexture_, SDL_ScaleModeNearest);
    } else {
        // Without render targets the screen goes to the window in one smoothed step.
        SDL_SetTextureScaleMode(screenTexture_, SDL_ScaleModeLinear);
    }
    scaledStale_ = true;
}

void SdlHost::modeChanged(int16_t mode) {
    if (mode != kGraphicsMode) {
        if (window_) SDL_HideWindow(window_);
        shown_ = false;
        keys_.releaseAll();
        return;
    }
    if (!window_ && !displayAvailable()) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    SDL_StartTextInput();
    shown_ = true;
    layOut();
    const int64_t now = nowMicros();
    // The game's time starts to count when its screen can be seen.
    anchor_ = now - virtualMicros();
    anchored_ = true;
    present(now);
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw ProcessEnd{0};
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    throw ProcessEnd{0};
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    layOut();
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                    redrawWanted_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    keys_.releaseAll();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            scaledStale_ = true;
            redrawWanted_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            dropTextures();
            if (!makeTextures()) throw ProcessEnd{1};
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            if (shown_) keys_.handle(event, nowMicros());
            break;
        default:
            break;
    }
}

void SdlHost::handlePendingEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

void SdlHost::waitForEvents(int64_t wakeAt) {
    const int64_t left = wakeAt - nowMicros();
    if (left <= 0) {
        handlePendingEvents();
        return;
    }
    // Rounded up: waking a little late costs nothing, the deadlines being
    // absolute; waking early would only mean another wait.
    const int64_t ms = left >= kLongestWaitMs * 1000 ? kLongestWaitMs : (left + 999) / 1000;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(ms))) {
        handle(event);
        handlePendingEvents();
    }
}

bool SdlHost::pictureWaiting() const {
    return shown_ && (redrawWanted_ || textureStale_ || softwareScreen().changes != shownChanges_);
}

void SdlHost::catchUp(int64_t now) {
    keys_.repeatDue(now);
    if (pictureWaiting() && now >= nextFrameAt_) present(now);
}

void SdlHost::present(int64_t now) {
    if (!shown_ || !screenTexture_) return;
    // Whatever goes wrong below, the next try is a frame away.
    nextFrameAt_ = now + frameMicros_;
    if (textureStale_ || softwareScreen().changes != shownChanges_) takeChangedRows();
    if (scaledTexture_ && scaledStale_) {
        SDL_SetRenderTarget(renderer_, scaledTexture_);
        SDL_RenderCopy(renderer_, screenTexture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        scaledStale_ = false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, scaledTexture_ ? scaledTexture_ : screenTexture_, nullptr, &picture_);
    SDL_RenderPresent(renderer_);
    redrawWanted_ = false;
}

// Most drawing between two pictures touches a few rows (a figure's step, a
// lamp): only the rows that differ from the picture before are converted,
// sent to the texture and enlarged again.
void SdlHost::takeChangedRows() {
    const SoftwareScreen& screen = softwareScreen();
    constexpr size_t kRowBytes = kScreenWidth;
    if (shownPixels_.empty()) shownPixels_.resize(kRowBytes * kScreenHeight);
    const auto same = [&](int y) { return std::memcmp(screen.pixel[y], &shownPixels_[y * kRowBytes], kRowBytes) == 0; };
    int first = 0, last = kScreenHeight - 1;
    if (!textureStale_) {
        while (first < kScreenHeight && same(first)) ++first;
        while (last > first && same(last)) --last;
    }
    shownChanges_ = screen.changes;
    if (first > last) return;

    const SDL_Rect rows{0, first, kScreenWidth, last - first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(screenTexture_, &rows, &pixels, &pitch) != 0) {
        textureStale_ = true;  // tried again with the next picture
        return;
    }
    convertRows(screen, rows.y, rows.h, palette_, pixels, pitch);
    SDL_UnlockTexture(screenTexture_);
    std::memcpy(&shownPixels_[first * kRowBytes], screen.pixel[first], kRowBytes * rows.h);
    textureStale_ = false;

    if (scaledTexture_ && !scaledStale_) {
        const SDL_Rect enlarged{0, rows.y * scaleY_, kScreenWidth * scaleX_, rows.h * scaleY_};
        SDL_SetRenderTarget(renderer_, scaledTexture_);
        SDL_RenderCopy(renderer_, screenTexture_, &rows, &enlarged);
        SDL_SetRenderTarget(renderer_, nullptr);
    }
}

// A read keeps real time in step too, so that loops which only draw and poll
// the keyboard run at the modelled speed and leave the processor idle.
void SdlHost::beforeRead(long) { waitUntil(virtualMicros()); }

void SdlHost::awaitKeystroke(long) {
    const int64_t start = nowMicros();
    for (;;) {
        endRunIfSignalled();
        catchUp(nowMicros());
        // The picture the game waits with is on the window before it gets its key.
        if (waitingKeystrokes() > 0 && !pictureWaiting()) break;
        int64_t wake = keys_.nextRepeatAt();
        if (pictureWaiting()) wake = std::min(wake, nextFrameAt_);
        waitForEvents(wake);
    }
    // The time the game stood waiting for a key is not time it has to make up.
    anchor_ += nowMicros() - start;
}

void SdlHost::waitUntil(int64_t virtualTime) {
    endRunIfSignalled();
    handlePendingEvents();
    int64_t now = nowMicros();
    if (!anchored_) {
        anchor_ = now - virtualTime;
        anchored_ = true;
    }
    int64_t due = anchor_ + virtualTime;
    if (now - due > kFallBehindMicros) {
        anchor_ = now - virtualTime;
        due = now;
    }
    for (;;) {
        catchUp(now);
        if (now >= due) return;
        int64_t wake = std::min(due, keys_.nextRepeatAt());
        if (pictureWaiting()) wake = std::min(wake, nextFrameAt_);
        waitForEvents(wake);
        endRunIfSignalled();
        now = nowMicros();
    }
}
