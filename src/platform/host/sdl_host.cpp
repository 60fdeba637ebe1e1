// The desktop window: SDL2 shows the software screen, turns the keyboard
// into BIOS keystrokes and sleeps to keep the game at its own pace.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/host/key_map.h"
#include "platform/host/pacer.h"
#include "platform/host/presenter.h"
#include "platform/host/scaler.h"
#include "platform/host/screen_changes.h"
#include "platform/host/signals.h"
#include "platform/host/window_host.h"
#include "platform/host/window_options.h"
#include "platform/keyboard_buffer.h"
#include "platform/process_end.h"
#include "platform/screen.h"
#include "platform/virtual_clock.h"

namespace {

// SDL's wait does not end when a signal arrives, so no wait is longer than
// this: a signal is noticed within a tenth of a second.
constexpr int64_t kLongestWaitMs = 100;
// The title's glow reads the keyboard for every cell it draws; the window's
// events are fetched at most this often all the same.
constexpr int64_t kEventPumpMicros = 1000;
// The window's first size is a whole multiple of the picture's that takes no
// more than this part of the desktop.
constexpr double kDesktopShare = 0.95;  // a 1080-line desktop gets 1280 x 960

int64_t nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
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

// What the OpenGL driver behind a renderer calls itself, or "" for none.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "";
    const std::string driver = info.name;
    if (driver.rfind("opengl", 0) != 0) return driver;  // not OpenGL: the driver's own name
    using GetString = const unsigned char*(SDLCALL*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : driver;
}

// Drivers that rasterise on the processor: through them a present costs far
// more than our own scaler does.
bool drawsInSoftware(const std::string& gpuName) {
    const std::string name = lowerCase(gpuName.c_str());
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

// A picture a refresh of the display the window is on; 60 Hz when it does
// not say.
int64_t framePeriod(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24 &&
        mode.refresh_rate <= 500)
        return 1000000 / mode.refresh_rate;
    return 16667;
}

class SdlHost : public Host {
public:
    explicit SdlHost(WindowOptions options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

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
    void armFrameAlarm();

    WindowOptions options_;
    bool videoUp_ = false;
    bool shown_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;

    ScreenChanges changes_;
    bool wholeWanted_ = true;  // the window lost its picture (new, exposed, resized)
    long pictures_ = 0;
    int64_t frameMicros_ = 16667;  // a refresh of the display
    int64_t nextFrameAt_ = 0;      // no new picture before this
    int64_t lastPump_ = 0;

    Pacer pacer_;
    KeyboardFeed keys_;
};

}  // namespace

SdlHost::SdlHost(WindowOptions options)
    : options_(options), keys_([this](Keystroke k) {
          if (options_.typedKeys) pushKeystroke(k);
      }) {}

SdlHost::~SdlHost() {
    closeWindow();
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool SdlHost::displayAvailable() {
    if (window_) return true;
    // The program's own handlers end the run on signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A game in a window leaves the desktop's compositor alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The host paces the pictures itself; a present never waits for the display.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // The window surface is the window's own pixels, not a texture behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    const Proportion p = options_.shape == PixelShape::monitor ? kMonitorProportion : kSquarePixels;
    int times = 1;
    SDL_Rect desk;
    if (SDL_GetDisplayUsableBounds(0, &desk) == 0)
        while (p.width * (times + 1) <= desk.w * kDesktopShare && p.height * (times + 1) <= desk.h * kDesktopShare)
            ++times;
    window_ = SDL_CreateWindow("KELVORA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, p.width * times,
                               p.height * times, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, p.width / 2, p.height / 2);
    return choosePresenter();
}

// The graphics card when there is a real one; our own scaler otherwise, or
// as asked on the command line.
bool SdlHost::choosePresenter() {
    if (options_.renderer != RendererChoice::software) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (renderer) {
            const std::string gpu = glRendererName(renderer);
            if (options_.renderer == RendererChoice::gpu || !drawsInSoftware(gpu)) {
                presenter_ = makeRendererPresenter(window_, renderer, options_.shape, gpu);
                if (presenter_) return true;
            } else {
                SDL_DestroyRenderer(renderer);
            }
        }
    }
    presenter_ = makeSurfacePresenter(window_, options_.shape);
    return presenter_ != nullptr;
}

void SdlHost::closeWindow() {
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    shown_ = false;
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
    wholeWanted_ = true;
    frameMicros_ = framePeriod(window_);
    const int64_t now = nowMicros();
    // The game's time starts to count when its screen can be seen.
    pacer_.startAt(virtualMicros(), now);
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
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    frameMicros_ = framePeriod(window_);
                    [[fallthrough]];
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (presenter_) presenter_->resized();
                    wholeWanted_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                    wholeWanted_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    keys_.releaseAll();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            if (presenter_ && !presenter_->deviceReset()) throw ProcessEnd{1};
            wholeWanted_ = true;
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
    lastPump_ = nowMicros();
}

void SdlHost::pumpEventsIfDue(int64_t now) {
    if (now - lastPump_ >= kEventPumpMicros) handlePendingEvents();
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
    const bool arrived = SDL_WaitEventTimeout(&event, static_cast<int>(ms));
    lastPump_ = nowMicros();  // the wait fetched what there was
    if (!arrived) return;
    handle(event);
    handlePendingEvents();
}

bool SdlHost::pictureWaiting() const { return shown_ && (wholeWanted_ || changes_.pending(softwareScreen())); }

void SdlHost::catchUp(int64_t now) {
    keys_.repeatDue(now);
    if (pictureWaiting() && now >= nextFrameAt_) present(now);
}

void SdlHost::present(int64_t now) {
    if (!shown_ || !presenter_) return;
    // Whatever goes wrong below, the next try is a frame away.
    nextFrameAt_ = now + frameMicros_;
    const bool whole = wholeWanted_;
    const std::vector<RowSpan> changed = changes_.take(softwareScreen());
    if (!whole && changed.empty()) return;
    if (!presenter_->show(softwareScreen(), changed, whole)) {
        wholeWanted_ = true;  // tried again with the next picture
        return;
    }
    wholeWanted_ = false;
    ++pictures_;
}

// A loop that only draws passes no deadline of its own: the clock calls
// back when drawing reaches the next picture's time.
void SdlHost::armFrameAlarm() {
    if (shown_ && pacer_.started()) setTimeAlarm(pacer_.virtualAt(nextFrameAt_));
}

void SdlHost::timeReached(int64_t virtualTime) { waitUntil(virtualTime); }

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
    pacer_.standStill(nowMicros() - start);
    armFrameAlarm();
}

void SdlHost::waitUntil(int64_t virtualTime) {
    endRunIfSignalled();
    int64_t now = nowMicros();
    pumpEventsIfDue(now);
    const int64_t due = pacer_.dueAt(virtualTime, now);
    for (;;) {
        catchUp(now);
        if (!Pacer::worthSleeping(due, now)) break;
        int64_t wake = std::min(due, keys_.nextRepeatAt());
        if (pictureWaiting()) wake = std::min(wake, nextFrameAt_);
        waitForEvents(wake);
        endRunIfSignalled();
        now = nowMicros();
    }
    armFrameAlarm();
}

HostReport SdlHost::report() const { return {pictures_, presenter_ ? presenter_->name() : "none"}; }

std::unique_ptr<Host> makeWindowHost(const WindowOptions& options) { return std::make_unique<SdlHost>(options); }
