#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "hosts/common/palette_rows.h"
#include "hosts/web/canvas_palette.h"
#include "services/graphics.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"
#include "services/screen.h"

// The page's side (web/page.js) is Module.page; these only hand over.
EM_JS(void, pageShow, (int shown), { Module.page.show(shown); });
EM_JS(void, pagePresent, (const uint32_t* pixels, int firstRow, int rowCount, int left, int width), {
    Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, pixels, 640 * 350 * 4), firstRow, rowCount, left, width);
});
// The game stands still: the tab is hidden, or the player paused it.
EM_JS(int, pageHidden, (), { return Module.page.hidden() ? 1 : 0; });
// A pad's Start pauses as the Pause key does, and its next press only ends
// the pause (web/page-keys.js).
EM_JS(void, pagePause, (), { KelvoraPage.keys.pause(); });
EM_JS(int, pageResumed, (), { return KelvoraPage.keys.resume() ? 1 : 0; });
// The player ended the replay (ESC).
EM_JS(int, pageEndWanted, (), { return Module.page.endWanted ? 1 : 0; });
// Resolves after `ms` milliseconds (never, when negative) or as soon as the
// page has news; 0 gives the browser its thread for a moment.
EM_ASYNC_JS(void, pageWait, (double ms), { await Module.page.wait(ms); });

namespace {

// A browser pays for every sleep (a task, the game's stack put away and
// taken up again) and for every picture (a frame of its whole pipeline): the
// page goes on at once when less than a tick's half and a little is due, so
// that a tick of play, four pauses of 10 ms, sleeps once and shows once.
constexpr int64_t kSlackMicros = 25'000;

// The page shows a picture that keeps changing (the title's glowing
// letters, the cheer) 30 times a second: as often as the eye follows it, at
// half the browser's work of 60.
constexpr int64_t kPictureMicros = 33'000;

}  // namespace

int64_t pageMicros() { return static_cast<int64_t>(std::llround(emscripten_get_now() * 1000.0)); }

WebHost* WebHost::current_ = nullptr;

WebHost::WebHost(WebOptions options)
    : RealTimeHost({.slackMicros = kSlackMicros, .alarmAtEverySleep = true, .flatOut = options.flatOut}, kFrameMicros),
      options_(options),
      pixels_(size_t(kScreenWidth) * kScreenHeight),
      keys_([this](Keystroke k) {
          // Keys count only while the game's screen is there to be seen.
          if (options_.typedKeys && shown_) pushKeystroke(k);
      }),
      controls_({[this](Keystroke k) {
                     if (options_.typedKeys && shown_) pushKeystroke(k);
                 },
                 [] { pagePause(); }, [] { return pageResumed() != 0; }}) {
    current_ = this;
    lastYield_ = pageMicros();
}

WebHost::~WebHost() { current_ = nullptr; }

void WebHost::modeChanged(int16_t mode) {
    shown_ = mode == kGraphicsMode;
    pageShow(shown_);
    keys_.releaseAll();
    controls_.releaseAll();
    if (!shown_) return;
    wholeWanted_ = true;
    // The game's time starts to count when its screen can be seen.
    startShowing();
    present();
    // The title's letters form from the first picture on, in a loop that only draws.
    armFrameAlarm();
}

bool WebHost::changedSinceShown() const { return shown_ && (wholeWanted_ || changes_.pending(softwareScreen())); }

void WebHost::present() {
    if (!changedSinceShown()) return;
    SoftwareScreen& screen = softwareScreen();
    constexpr int kPitch = kScreenWidth * 4;
    if (wholeWanted_) {
        changes_.take(screen);
        convertScreen(screen, kCanvasPalette.colour, pixels_.data(), kPitch);
        pagePresent(pixels_.data(), 0, kScreenHeight, 0, kScreenWidth);
        wholeWanted_ = false;
        ++pictures_;
        return;
    }
    const std::vector<RowSpan> changed = changes_.take(screen);
    if (changed.empty()) return;
    for (const RowSpan& s : changed) {
        const int rows = s.last - s.first + 1;
        uint32_t* at = pixels_.data() + size_t(s.first) * kScreenWidth;
        convertRows(screen, s.first, rows, kCanvasPalette.colour, at, kPitch);
        pagePresent(pixels_.data(), s.first, rows, s.left, s.right - s.left + 1);
    }
    ++pictures_;
}

int64_t WebHost::sleepUntil(int64_t wakeAt) {
    // Sleeps of a moment in a run of them (a loop that only draws, keeping
    // in step) show the picture at most every kPictureMicros: what changed
    // meanwhile goes out together. A longer sleep shows it at once, and so
    // does the game standing still (stoodStill, a hidden tab).
    const int64_t at = pageMicros();
    if (options_.flatOut || wakeAt - at >= kPictureMicros || at - presentedAt_ >= kPictureMicros) {
        present();
        presentedAt_ = at;
    }
    const int64_t left = wakeAt - pageMicros();
    pageWait(wakeAt == kNever ? -1.0 : std::max<int64_t>(left, 0) / 1000.0);
    lastYield_ = pageMicros();
    const int64_t paused = pauseWhileHidden();
    if (pageEndWanted()) throw ProcessEnd{0};
    return paused;
}

void WebHost::catchUp(int64_t now) {
    keys_.repeatDue(now);
    controls_.due(now);
}

int64_t WebHost::keepAnswering(int64_t now) { return now - lastYield_ >= kFrameMicros ? sleepUntil(0) : 0; }

int64_t WebHost::pauseWhileHidden() {
    if (!pageHidden()) return 0;
    // Browsers slow the timers of a hidden tab down; a slowed game would be
    // worse than a paused one.
    const int64_t start = pageMicros();
    keys_.releaseAll();
    controls_.releaseAll();
    // The game stands still on its picture as it is.
    present();
    while (pageHidden() && !pageEndWanted()) pageWait(-1.0);
    return pageMicros() - start;
}

// The page's key events. They come while the game sleeps in one of the
// calls above, as a window's events come while it waits for them.
extern "C" {

EMSCRIPTEN_KEEPALIVE int kelvora_key_down(const char* code, const char* key, unsigned modifiers, int repeat) {
    const BrowserKey press{code, key, modifiers};
    if (!WebHost::current()) return translateBrowserKey(press).has_value();
    return WebHost::current()->keyboard().keyDown(press, repeat != 0, pageMicros());
}

EMSCRIPTEN_KEEPALIVE void kelvora_key_up(const char* code) {
    if (WebHost::current()) WebHost::current()->keyboard().keyUp(code);
}

EMSCRIPTEN_KEEPALIVE void kelvora_keys_released() {
    if (WebHost::current()) WebHost::current()->keyboard().releaseAll();
}
}
