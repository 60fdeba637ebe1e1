// The desktop window: SDL2 shows the software screen, turns the keyboard
// into BIOS keystrokes and sleeps to keep the game at its own pace.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/frame_schedule.h"
#include "hosts/common/paused_mark.h"
#include "hosts/common/real_time_host.h"
#include "hosts/common/scaler.h"
#include "hosts/common/screen_changes.h"
#include "hosts/common/settings_file.h"
#include "hosts/common/signals.h"
#include "hosts/common/steady_clock.h"
#include "hosts/common/window_host.h"
#include "hosts/common/window_options.h"
#include "hosts/sdl/gamepad.h"
#include "hosts/sdl/gpu_probe.h"
#include "hosts/sdl/key_map.h"
#include "hosts/sdl/pointer.h"
#include "hosts/sdl/presenter.h"
#include "hosts/sdl/screenshot_key.h"
#include "hosts/sdl/settings.h"
#include "hosts/sdl/video_driver.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/x11_errors.h"
#include "services/clock_state.h"
#include "services/graphics.h"
#include "services/host.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"
#include "services/screen.h"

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
// How long the title says where a screenshot went.
constexpr int64_t kNoticeMicros = 4'000'000;
// A resize is remembered once the window has kept its new size this long.
constexpr int64_t kSizeSettlesMicros = 1'000'000;

// Drivers that draw into memory show nobody the game: one of them, whether
// SDL fell back on it or SDL_VIDEODRIVER asked for it, is no display, and the
// game refuses as it does without one rather than run unseen for ever.
bool showsOnAScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    for (const char* unseen : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, unseen) == 0) return false;
    return true;
}

// A picture a refresh of the display the window is on; 60 Hz when it does
// not say.
int64_t framePeriod(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24 &&
        mode.refresh_rate <= 500)
        return 1000000 / mode.refresh_rate;
    return FrameSchedule::kSixtyHertzMicros;
}

// The window; its pacing is the real-time loop's.
class SdlHost : public RealTimeHost {
public:
    SdlHost(WindowOptions options, GpuProbeStarter startProbe);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    bool displayAvailable() override;  // opens the window, hidden
    void modeChanged(int16_t mode) override;
    HostReport report() const override;

private:
    // The window's side of the loop: its clock, its events, its pictures.
    int64_t now() override { return steadyMicros(); }
    void checkEnd() override { endRunIfSignalled(); }
    // The typematic and a picture that is due.
    void catchUp(int64_t now) override;
    int64_t nextDueAt() override { return std::min(keys_.nextRepeatAt(), pads_.feed().nextDueAt()); }
    bool pictureWaiting() const override;
    int64_t nextPictureAt() override { return shown_ ? frames_.nextAt() : kNever; }
    int64_t sleepUntil(int64_t wakeAt) override {
        waitForEvents(wakeAt);
        return 0;
    }
    // While frozen the game's time does not run and the host sleeps;
    // returns how long it stood.
    int64_t holdWhileFrozen() override;
    int64_t keepAnswering(int64_t now) override {
        pumpEventsIfDue(now);
        return 0;
    }

    bool openWindow();
    bool choosePresenter();
    void closeWindow();
    // The graphics card's answer, once it is in: kept for the next start.
    void hearProbe();

    // Events: all that are waiting; or the first to come before wakeAt.
    void handlePendingEvents();
    // Those SDL has already fetched, without asking the display again.
    void handleFetchedEvents();
    void pumpEventsIfDue(int64_t now);
    void waitForEvents(int64_t wakeAt);
    void handle(const SDL_Event& event);
    void present(int64_t now);
    // The display's refresh, for the pictures and for the bursts alike.
    void refreshChanged() {
        frames_.setPeriod(framePeriod(window_));
        setFrame(frames_.period());
    }
    // The window's own keys (fullscreen, pause, a replay's ESC and Space):
    // true when the event was one and goes no further.
    bool windowKey(const SDL_Event& event);
    void toggleFullscreen();
    bool fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
    // The first size: the one asked for or remembered, or as the desktop allows.
    void firstSize(Proportion p, int& width, int& height);
    void takeScreenshot();
    // "KELVORA", and whether it stands paused, and where a screenshot went.
    void showTitle();
    // The window's size for the settings file, once a resize has settled.
    void rememberSizeIfSettled(int64_t now, bool atExit = false);
    bool frozen() const { return pausedByKey_ || minimised_ || (options_.pauseWhenInactive && unfocused_); }
    void showIcon();

    SettingsFile settings_;  // before the options, which it fills in
    WindowOptions options_;
    bool videoUp_ = false;
    bool drawOnGpu_ = false;  // through SDL's accelerated renderer rather than our scaler
    GpuProbeStarter startProbe_;
    std::unique_ptr<GpuProbe> probe_;  // asking while the game's first pictures show
    std::string displayName_;          // the display the answers are remembered for
    bool shown_ = false;
    bool padsAsked_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;

    ScreenChanges changes_;
    bool wholeWanted_ = true;  // the window lost its picture (new, exposed, resized)
    long pictures_ = 0;
    FrameSchedule frames_;  // shared with the video, which shows what the window would
    int64_t lastPump_ = 0;

    bool pausedByKey_ = false;  // the Pause key, or Space in a replay: until the next key
    bool minimised_ = false;    // minimised or hidden by the desktop
    bool unfocused_ = false;
    bool swallowText_ = false;  // the text of a key the window took for itself
    std::string noDisplay_;     // why displayAvailable() said no

    std::unique_ptr<SoftwareScreen> markedScreen_;  // the screen with PAUSED over it, for the display only
    PointerHiding pointer_;
    int64_t resizedAt_ = -1;  // a size not yet remembered
    std::string notice_;      // where the last screenshot went, or why it did not
    int64_t noticeUntil_ = 0;
    std::string title_;  // as the window was last titled

    SdlKeyboard keys_;
    Gamepads pads_;
};

}  // namespace

SdlHost::SdlHost(WindowOptions options, GpuProbeStarter startProbe)
    : RealTimeHost({}, FrameSchedule::kSixtyHertzMicros),
      options_(settings_.applyTo(options)),
      drawOnGpu_(options_.renderer == RendererChoice::gpu),
      startProbe_(std::move(startProbe)),
      keys_([this](Keystroke k) {
          if (options_.typedKeys) pushKeystroke(k);
      }),
      pads_({[this](Keystroke k) {
                 if (options_.typedKeys && shown_) pushKeystroke(k);
             },
             [this] { pausedByKey_ = true; }, [this] { return std::exchange(pausedByKey_, false); }}) {}

SdlHost::~SdlHost() {
    if (window_) rememberSizeIfSettled(steadyMicros(), true);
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
        noDisplay_ = chooseVideoDriver();
        if (!noDisplay_.empty()) return false;
        const char* x11 = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        displayName_ = wayland && *wayland ? std::string("wayland-") + wayland : x11 ? x11 : "";
        if (options_.renderer == RendererChoice::automatic) {
            // The answer for this display at the last start, if any; asked
            // again in the background unless it was a graphics card, which
            // the renderer itself names once made. Nothing waits for it.
            const std::optional<GraphicsCardSeen>& seen = options_.graphicsCard;
            drawOnGpu_ = seen && seen->display == displayName_ && seen->found;
            if (!drawOnGpu_) probe_ = startProbe_();
        }
        // Before SDL opens X: SDL puts back the handler it found when it
        // closes its connections, and errors still on their way arrive then.
        letGoneWindowsPass();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            noDisplay_ = videoDidNotStart();
            return false;
        }
        videoUp_ = true;
        if (!showsOnAScreen()) {
            noDisplay_ = std::string("SDL's ") + SDL_GetCurrentVideoDriver() + " driver shows nothing on a screen";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            videoUp_ = false;
            return false;
        }
    }
    if (openWindow()) return true;
    noDisplay_ = std::string("no window: ") + SDL_GetError();
    closeWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
    return false;
}

bool SdlHost::openWindow() {
    const Proportion p = pictureStyle(options_).proportion;
    int width = 0, height = 0;
    firstSize(p, width, height);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("KELVORA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) return false;
    title_ = "KELVORA";
    showIcon();
    return choosePresenter();
}

void SdlHost::firstSize(Proportion p, int& width, int& height) {
    SDL_Rect desk;
    const bool deskKnown = SDL_GetDisplayUsableBounds(0, &desk) == 0;
    if (options_.scale == 0 && options_.width > 0) {
        // The size it was left at, as far as this desktop holds it.
        width = deskKnown ? std::min(options_.width, desk.w) : options_.width;
        height = deskKnown ? std::min(options_.height, desk.h) : options_.height;
        return;
    }
    int times = options_.scale;
    if (times == 0) {
        times = 1;
        if (deskKnown)
            while (p.width * (times + 1) <= desk.w * kDesktopShare && p.height * (times + 1) <= desk.h * kDesktopShare)
                ++times;
    } else if (deskKnown && (p.width * times > desk.w || p.height * times > desk.h)) {
        int fits = 1;
        while (fits < times && p.width * (fits + 1) <= desk.w && p.height * (fits + 1) <= desk.h) ++fits;
        // Said as the player chose it: on the command line or in the settings file.
        const std::string chosen = options_.scaleFromFile ? settings_.path() + ": scale = " : "--scale ";
        std::fprintf(stderr, "kelvora: %s%d (%d x %d) is larger than the desktop (%d x %d); the window opens at %s%d\n",
                     chosen.c_str(), times, p.width * times, p.height * times, desk.w, desk.h,
                     options_.scaleFromFile ? "scale " : "--scale ", fits);
        times = fits;
    }
    width = p.width * times;
    height = p.height * times;
}

// The graphics card when there is a real one; our own scaler otherwise, or
// as asked on the command line.
bool SdlHost::choosePresenter() {
    if (drawOnGpu_) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        const std::string name = renderer ? rendererName(renderer) : "";
        if (renderer && options_.renderer == RendererChoice::automatic && drawsInSoftware(name)) {
            // The card remembered is gone: the processor draws, as it will next time.
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            settings_.remember({{"graphics-card", settingsGraphicsCard({displayName_, false})}});
        }
        if (renderer) {
            presenter_ = makeRendererPresenter(window_, renderer, pictureStyle(options_), name);
            if (presenter_) return true;
        }
    }
    presenter_ = makeSurfacePresenter(window_, pictureStyle(options_));
    return presenter_ != nullptr;
}

// A graphics card found while the software presenter already shows the game
// is used from the next start on: moving to it now would remake the window
// before the player's eyes.
void SdlHost::hearProbe() {
    if (!probe_ || pictures_ == 0) return;
    const std::optional<std::string> name = probe_->answer();
    if (!name) return;
    probe_.reset();
    const GraphicsCardSeen seen{displayName_, !name->empty() && !drawsInSoftware(*name)};
    const std::optional<GraphicsCardSeen>& before = options_.graphicsCard;
    if (before && before->display == seen.display && before->found == seen.found) return;
    settings_.remember({{"graphics-card", settingsGraphicsCard(seen)}});
    options_.graphicsCard = seen;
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
    // Set once the window is mapped: a hint set before, X11 window managers
    // never hear of.
    const Proportion p = pictureStyle(options_).proportion;
    SDL_SetWindowMinimumSize(window_, p.width / 2, p.height / 2);
    SDL_RaiseWindow(window_);
    SDL_StartTextInput();
    shown_ = true;
    wholeWanted_ = true;
    refreshChanged();
    // The game's time starts to count when its screen can be seen.
    startShowing();
    present(steadyMicros());
    // Only once the first picture is up: SDL's own mappings,
    // SDL_GAMECONTROLLERCONFIG, and a file of them beside the settings.
    if (!padsAsked_) pads_.start(settings_.beside("gamecontrollerdb.txt"));
    padsAsked_ = true;
    // The title draws its letters before it first reads the keyboard.
    armFrameAlarm();
}

void SdlHost::handle(const SDL_Event& event) {
    if (pads_.handle(event, steadyMicros())) return;
    switch (event.type) {
        case SDL_QUIT:
            throw ProcessEnd{0};
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    throw ProcessEnd{0};
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    refreshChanged();
                    [[fallthrough]];
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (presenter_) presenter_->resized();
                    wholeWanted_ = true;
                    if (shown_ && !fullscreen()) resizedAt_ = steadyMicros();
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimised_ = false;
                    wholeWanted_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    wholeWanted_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimised_ = true;
                    keys_.releaseAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    unfocused_ = true;
                    keys_.releaseAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    unfocused_ = false;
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
        case SDL_MOUSEMOTION:
            pointer_.moved(steadyMicros());
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            if (shown_ && !windowKey(event)) keys_.handle(event, steadyMicros());
            break;
        default:
            break;
    }
}

bool SdlHost::windowKey(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) {
        const bool swallow = swallowText_ || pausedByKey_;
        swallowText_ = false;
        return swallow;
    }
    const SDL_Keysym& key = event.key.keysym;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool fullscreenKey = key.sym == SDLK_F11 || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER));
    const bool pauseKey = key.sym == SDLK_PAUSE || (!options_.typedKeys && key.sym == SDLK_SPACE);
    const bool screenshotKey = key.sym == SDLK_F12 || key.sym == SDLK_PRINTSCREEN;
    if (event.type == SDL_KEYUP) return fullscreenKey || pauseKey || screenshotKey;
    swallowText_ = false;
    if (fullscreenKey) {
        if (!event.key.repeat) toggleFullscreen();
        return true;
    }
    // Paused or not; a pause goes on.
    if (screenshotKey) {
        if (!event.key.repeat) takeScreenshot();
        return true;
    }
    if (pausedByKey_) {
        // The key that ends a pause goes no further, as on a PC.
        const bool modifierOnly = key.sym == SDLK_LSHIFT || key.sym == SDLK_RSHIFT || key.sym == SDLK_LCTRL ||
                                  key.sym == SDLK_RCTRL || key.sym == SDLK_LALT || key.sym == SDLK_RALT;
        if (!modifierOnly && !event.key.repeat) pausedByKey_ = false;
        swallowText_ = true;
        return true;
    }
    if (pauseKey) {
        pausedByKey_ = true;
        keys_.releaseAll();
        return true;
    }
    if (!options_.typedKeys && key.sym == SDLK_ESCAPE) throw ProcessEnd{0};  // a replay ends
    return false;
}

void SdlHost::toggleFullscreen() {
    const bool full = fullscreen();
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (presenter_) presenter_->resized();
    wholeWanted_ = true;
    settings_.remember({{"fullscreen", settingsFlag(!full)}});
    pointer_.update(!full, steadyMicros());
}

void SdlHost::takeScreenshot() {
    const Saved saved = saveScreenshot(softwareScreen(), options_.encodePng);
    notice_ = saved.ok ? "saved " + saved.text : "no screenshot: " + saved.text;
    if (!saved.ok) std::fprintf(stderr, "kelvora: %s\n", notice_.c_str());
    noticeUntil_ = steadyMicros() + kNoticeMicros;
    showTitle();
}

void SdlHost::showTitle() {
    if (!notice_.empty() && steadyMicros() >= noticeUntil_) notice_.clear();
    std::string title = frozen() ? "KELVORA (paused)" : "KELVORA";
    if (!notice_.empty()) title += ": " + notice_;
    if (title == title_) return;
    SDL_SetWindowTitle(window_, title.c_str());
    title_ = title;
}

void SdlHost::rememberSizeIfSettled(int64_t now, bool atExit) {
    if (resizedAt_ < 0 || (!atExit && now - resizedAt_ < kSizeSettlesMicros)) return;
    resizedAt_ = -1;
    if (fullscreen()) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    settings_.remember({{"window", settingsSize(width, height)}});
}

int64_t SdlHost::holdWhileFrozen() {
    if (!frozen()) return 0;
    const int64_t start = steadyMicros();
    keys_.releaseAll();
    showTitle();
    // The mark goes over the picture on the display only, shown whole
    // whenever the window wants it (uncovered or resized while paused).
    if (!markedScreen_) markedScreen_ = std::make_unique<SoftwareScreen>();
    drawPausedMark(softwareScreen(), *markedScreen_);
    wholeWanted_ = true;
    while (frozen()) {
        endRunIfSignalled();
        const int64_t now = steadyMicros();
        if (wholeWanted_ && shown_ && presenter_ && presenter_->show(*markedScreen_, {}, true)) wholeWanted_ = false;
        pointer_.update(fullscreen(), now);
        rememberSizeIfSettled(now);
        showTitle();
        waitForEvents(now + kLongestWaitMs * 1000);
    }
    // The game's own picture comes back whole.
    wholeWanted_ = true;
    showTitle();
    return steadyMicros() - start;
}

void SdlHost::showIcon() {
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(kWindowIcon), kWindowIconSize, kWindowIconSize, 32,
                                           kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void SdlHost::handlePendingEvents() {
    SDL_PumpEvents();
    handleFetchedEvents();
}

void SdlHost::handleFetchedEvents() {
    pads_.look();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
    lastPump_ = steadyMicros();
}

void SdlHost::pumpEventsIfDue(int64_t now) {
    if (now - lastPump_ >= kEventPumpMicros) handlePendingEvents();
}

void SdlHost::waitForEvents(int64_t wakeAt) {
    const int64_t left = wakeAt - steadyMicros();
    if (left <= 0) {
        handlePendingEvents();
        return;
    }
    // Rounded up: waking a little late costs nothing, the deadlines being
    // absolute; waking early would only mean another wait.
    const int64_t ms = left >= kLongestWaitMs * 1000 ? kLongestWaitMs : (left + 999) / 1000;
    SDL_Event event;
    // The wait fetches what the display sent, before it sleeps and after.
    const bool arrived = SDL_WaitEventTimeout(&event, pads_.longestWaitMs(static_cast<int>(ms)));
    if (arrived) handle(event);
    handleFetchedEvents();
}

bool SdlHost::pictureWaiting() const { return shown_ && (wholeWanted_ || changes_.pending(softwareScreen())); }

void SdlHost::catchUp(int64_t now) {
    hearProbe();
    keys_.repeatDue(now);
    pads_.feed().due(now);
    pointer_.update(fullscreen(), now);
    rememberSizeIfSettled(now);
    if (!notice_.empty() && now >= noticeUntil_) showTitle();
    if (pictureWaiting() && frames_.due(now)) present(now);
}

void SdlHost::present(int64_t now) {
    if (!shown_ || !presenter_) return;
    // Whatever goes wrong below, the next try is a frame away.
    frames_.shown(now);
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

HostReport SdlHost::report() const { return {pictures_, presenter_ ? presenter_->name() : "none", noDisplay_}; }

std::unique_ptr<Host> makeSdlHost(const WindowOptions& options, GpuProbeStarter startProbe) {
    return std::make_unique<SdlHost>(options, std::move(startProbe));
}

std::unique_ptr<Host> makeWindowHost(const WindowOptions& options) { return makeSdlHost(options, startGpuProbe); }
