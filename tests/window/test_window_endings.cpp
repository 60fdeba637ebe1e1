// A run in its window stopped in each state a run goes through, by the
// window's close button and by each signal that ends a run: it ends with its
// status, and its recording, played back headless, ends on the very screen
// the window showed, with the same trace.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "window_support.h"

namespace {

using namespace std::chrono_literals;
using namespace window_test;

// A screenshot's 640 x 350 pixels as 0xRRGGBB; empty when it cannot be read.
std::vector<uint32_t> screenPixels(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || image.width != 640 || image.height != 350)
        return pixels;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return pixels;
}

// The number after "name": in a line of the trace.
long traceField(const std::string& line, const std::string& name) {
    const size_t at = line.find("\"" + name + "\":");
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + name.size() + 3);
}
bool aCarMoves(const std::string& line) {
    return line.find("\"movingUp\":1") != std::string::npos || line.find("\"movingDown\":1") != std::string::npos;
}

// The game end box's band, in the standard EGA colours.
constexpr uint32_t kLoseBand = 0xAA0000, kWinBand = 0x0000AA, kCaptureLine = 0xFF5555;
uint32_t bandOf(const std::vector<uint32_t>& screen) { return screen.empty() ? 0 : screen[140 * 640 + 240]; }

// Past the title and the instructions at once, then play with no key: the
// guard catches the player in tick 340.
const std::string kPlay = "1 SPACE\n2 SPACE\n";
constexpr long kTicksBeforeCapture = 339;

// The recorded won game up to the win's cheer, which then flickers on for
// ever; read 4060 is one of its polls.
std::string wonGameToTheCheer() {
    std::string script;
    for (const std::string& line : textLines(fileText(std::string(KELVORA_TEST_DATA) + "/won_game.keys")))
        if (std::atol(line.c_str()) < 4053) script += line + "\n";
    return script;
}

// What the test sees of a run while it goes on.
struct Progress {
    std::vector<std::string> trace;                     // the whole lines so far
    bool atWaitingRead = false;                         // the screen before the state's read has been saved
    bool paused = false;                                // the window's title says the game stands still
    std::function<uint32_t(double x, double y)> shows;  // the window's colour at a screen pixel
};

// What a stopped run left.
struct Ended {
    std::vector<std::string> trace;
    std::vector<uint32_t> shown;  // the screen when the run stopped
    std::string recording;
};

// Done to the run once `when` has held for `settle`: a key typed into the
// window, or the run stopped (no key). A settle aims a stop into a screen
// that is still being drawn when `when` first holds, or into a pause. A key
// has come when the recording has it, or when `arrived` holds (a key of the
// window's own); or the stop follows it at once (`thenStop`), to catch it
// typed and not yet read.
struct Cue {
    std::function<bool(const Progress&)> when;
    KeySym key = 0;
    bool shifted = false;
    std::chrono::milliseconds settle{0};
    bool thenStop = false;
    std::function<bool(const Progress&)> arrived = {};
};

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 24) return false;
    return true;
}
bool always(const Progress&) { return true; }
// The instructions are drawn down to the call panel's dark half.
bool instructionsShown(const Progress& p) { return near(p.shows(330, 198), 0x555555); }
bool losePromptShown(const Progress& p) { return near(p.shows(241, 175), kLoseBand); }
bool boxGone(const Progress& p) { return near(p.shows(241, 175), 0x000000); }
bool paused(const Progress& p) { return p.paused; }
bool playing(const Progress& p) { return p.trace.size() >= 5; }
std::string inPlay(const Ended& e) {
    return !e.trace.empty() && traceField(e.trace.back(), "gameActive") == 1 ? "" : "no tick of play";
}
std::string onTheTitle(const Ended& e) {
    return e.trace.empty() && e.recording.find(" SPACE") == std::string::npos ? "" : "the title was left";
}
long countOf(const std::vector<uint32_t>& screen, uint32_t colour) {
    return std::count(screen.begin(), screen.end(), colour);
}

// How far into a run each state is. A script keeps the runs that go on by
// themselves exactly on course; a read that waits for a key would end a
// script's run there, so the states that wait are reached by typing.
struct State {
    const char* name;
    std::optional<std::string> script;
    long waitingRead;  // 0, or a read of the state: the screen is saved as it begins
    std::vector<Cue> cues;
    std::function<std::string(const Ended&)> problem;  // "" when the run ended in this state
};

const std::vector<State> kStates = {
    {"the win's cheer",
     wonGameToTheCheer(),
     4060,
     {{[](const Progress& p) { return p.atWaitingRead; }}},
     [](const Ended& e) { return bandOf(e.shown) == kWinBand ? "" : "no YOU WIN box"; }},
    {"the title", "", 0, {{always}}, onTheTitle},
    {"the instructions",
     std::nullopt,
     0,
     {{always, XK_space}, {instructionsShown}},
     [](const Ended& e) {
         return e.trace.empty() && e.shown.size() == 640 * 350 && e.shown[198 * 640 + 330] == 0x555555
                    ? ""
                    : "not the instructions";
     }},
    {"play", kPlay, 0, {{playing}}, inPlay},
    {"a car in travel",
     kPlay,
     0,
     {{[](const Progress& p) {
         // A trip has just begun: it lasts 50 ticks.
         const size_t n = p.trace.size();
         return n >= 2 && aCarMoves(p.trace[n - 1]) && !aCarMoves(p.trace[n - 2]);
     }}},
     [](const Ended& e) { return !e.trace.empty() && aCarMoves(e.trace.back()) ? "" : "no car in travel"; }},
    // The capture comes 40 ms into the tick after the last traced one, and
    // stands for a second.
    {"the capture's pause",
     kPlay,
     0,
     {{[](const Progress& p) { return long(p.trace.size()) >= kTicksBeforeCapture; }, 0, false, 300ms}},
     [](const Ended& e) {
         if (long(e.trace.size()) != kTicksBeforeCapture) return std::string("not in the capture's tick");
         if (bandOf(e.shown) == kLoseBand) return std::string("the lose prompt already shown");
         const std::string& last = e.trace.back();
         const long x = (traceField(last, "guardX") + traceField(last, "playerX")) / 2,
                    y = traceField(last, "guardY") - 3;
         return e.shown.size() == 640 * 350 && e.shown[y * 640 + x] == kCaptureLine ? std::string()
                                                                                    : std::string("no capture line");
     }},
    {"the lose prompt",
     std::nullopt,
     0,
     {{always, XK_space}, {instructionsShown, XK_space}, {losePromptShown}},
     [](const Ended& e) { return bandOf(e.shown) == kLoseBand ? "" : "no YOU LOSE box"; }},
    {"the credits",
     std::nullopt,
     0,
     {{always, XK_space}, {instructionsShown, XK_space}, {losePromptShown, XK_1, true}, {boxGone, 0, false, 500ms}},
     [](const Ended& e) {
         return bandOf(e.shown) != kLoseBand && countOf(e.shown, 0x55FFFF) > 0 ? "" : "not the credits";
     }},
    // The stops below come where a run is between two reads or inside one
    // in ways the states above do not reach: a key typed and not yet read,
    // the game paused in the middle of its drawing, a replay's held wait.
    {"the title as it forms, a key typed just before the stop",
     std::nullopt,
     0,
     {{always, XK_space, false, 0ms, true}},
     [](const Ended& e) { return e.trace.empty() ? "" : "play began"; }},
    {"play, a key typed just before the stop",
     std::nullopt,
     0,
     {{always, XK_space}, {instructionsShown, XK_space}, {playing, XK_Right, false, 0ms, true}},
     inPlay},
    {"the title, paused as it forms",
     std::nullopt,
     0,
     {{always, XK_Pause, false, 0ms, false, paused}, {paused}},
     onTheTitle},
    {"play, paused in a tick",
     kPlay,
     0,
     {{playing, XK_Pause, false, 0ms, false, paused}, {paused, 0, false, 100ms}},
     inPlay},
    {"a replay holding the instructions' wait",
     "1 SPACE\n2 WAIT 600000\n2 SPACE\n",
     0,
     {{instructionsShown, 0, false, 300ms}},
     [](const Ended& e) {
         return e.trace.empty() && e.recording.ends_with("2 END\n") ? "" : "not in the instructions' wait";
     }},
    {"the farewell",
     std::nullopt,
     0,
     {{always, XK_space}, {instructionsShown, XK_space}, {losePromptShown, XK_n}, {boxGone, 0, false, 500ms}},
     [](const Ended& e) { return countOf(e.shown, 0x55FF55) > 0 ? "" : "not the farewell"; }},
};

struct Stop {
    const char* name;
    int signal;  // 0: the window's close button
    int status;
};
const Stop kStops[] = {
    {"the window closed", 0, 0},      {"SIGINT", SIGINT, 128 + SIGINT},    {"SIGTERM", SIGTERM, 128 + SIGTERM},
    {"SIGHUP", SIGHUP, 128 + SIGHUP}, {"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
};

std::string windowTitle(Display* x, Window w) {
    char* name = nullptr;
    if (!XFetchName(x, w, &name) || !name) return "";
    const std::string title = name;
    XFree(name);
    return title;
}

// A window's place on the display: its first size, 1280 x 960, fits.
constexpr int kSlotWidth = 1280;

// One run of the program in its window, from start to its stop.
class LiveRun {
public:
    LiveRun(const State& state, const Stop& stop, int slot, const std::string& display)
        : state_(state), stop_(stop), slot_(slot) {
        std::string pattern = testPath("run-XXXXXX");
        dir_ = mkdtemp(pattern.data()) ? pattern : "";
        std::vector<std::string> args = {KELVORA_BINARY,     "--record",     path("live.keys"),        "--trace",
                                         path("live.jsonl"), "--screenshot", "end=" + path("live.png")};
        if (state.script) {
            std::ofstream(path("play.keys")) << *state.script;
            args.push_back("--keys");
            args.push_back(path("play.keys"));
        }
        if (state.waitingRead) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(state.waitingRead) + "=" + path("at.png"));
        }
        child_.emplace(args, environmentWith({"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {"DISPLAY=" + display}));
        startedAt_ = std::chrono::steady_clock::now();
    }
    ~LiveRun() {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    std::string what() const { return std::string(state_.name) + ", " + stop_.name; }
    bool done() const { return status_.has_value() || hung_; }

    // One look at the run: finds its window, stops it when its state is
    // due (typing its keys on the way), notices its end.
    void poll(Display* x) {
        if (done()) return;
        if (const std::optional<int> s = child_->exited()) {
            status_ = *s;
            return;
        }
        // Guard against a hang; the longest run, the won game, takes three minutes.
        if (std::chrono::steady_clock::now() - startedAt_ > 600s) {
            hung_ = true;
            return;
        }
        if (stopped_) return;
        if (!window_) {
            window_ = findWindowOf(x, DefaultRootWindow(x), "KELVORA", child_->pid());
            if (!window_) return;
            // Side by side: the picture of a window that another covers
            // cannot be read back.
            XMoveWindow(x, *window_, slot_ * kSlotWidth, 0);
        }
        readTrace();
        progress_.atWaitingRead = state_.waitingRead && std::filesystem::exists(path("at.png"));
        progress_.shows = [&](double sx, double sy) { return windowColourAt(x, *window_, sx, sy); };
        progress_.paused = windowTitle(x, *window_) == "KELVORA (paused)";
        const Cue& cue = state_.cues[cue_];
        const auto now = std::chrono::steady_clock::now();
        // The key typed is in: the recording has it.
        if (typedAt_ && (cue.arrived ? cue.arrived(progress_) : recordedKeys() > keysBefore_)) {
            typedAt_.reset();
            heldSince_.reset();
            ++cue_;
            return;
        }
        if (!cue.when(progress_)) {
            heldSince_.reset();
            return;
        }
        if (!heldSince_) heldSince_ = now;
        if (now - *heldSince_ < cue.settle) return;
        if (cue.key) {
            if (typedAt_ && now - *typedAt_ < kKeyArrives) return;
            // SDL takes a character only into the window that has the
            // keyboard, and hears of the focus a little late: one window at
            // a time takes it, is typed into once it has had it a while, and
            // typed into again if the key was lost to another's focus.
            if (!focusSince_) {
                if (now < focusFreeAt) return;
                XSetInputFocus(x, *window_, RevertToParent, CurrentTime);
                focusSince_ = now;
                focusFreeAt = now + 2 * kFocusTakes;
                return;
            }
            if (now - *focusSince_ < kFocusTakes) return;
            if (!typedAt_) keysBefore_ = recordedKeys();
            typeKey(x, *window_, cue.key, cue.shifted);
            focusSince_.reset();
            typedAt_ = now;
            if (!cue.thenStop) return;
            std::this_thread::sleep_for(5ms);  // the key reaches the game, or is on its way
        }
        stopped_ = true;
        if (stop_.signal)
            kill(child_->pid(), stop_.signal);
        else
            askToClose(x, *window_);
    }

    // After the end: the status, the recording and its replay.
    void check() {
        SCOPED_TRACE(what());
        ASSERT_FALSE(hung_) << "the run did not end";
        ASSERT_TRUE(stopped_) << "ended before it was stopped: " << describeStatus(*status_);
        EXPECT_TRUE(WIFEXITED(*status_) && WEXITSTATUS(*status_) == stop_.status) << describeStatus(*status_);

        Ended live;
        live.recording = fileText(path("live.keys"));
        const std::vector<std::string> recorded = textLines(live.recording);
        ASSERT_FALSE(recorded.empty());
        EXPECT_NE(recorded.back().find(" END"), std::string::npos) << recorded.back();
        live.trace = textLines(fileText(path("live.jsonl")));
        live.shown = screenPixels(path("live.png"));
        ASSERT_EQ(live.shown.size(), 640u * 350u) << "no screenshot of the end";

        Child replay({KELVORA_BINARY, "--headless", "--keys", path("live.keys"), "--trace", path("replay.jsonl"),
                      "--screenshot", "end=" + path("replay.png")},
                     environmentWith({}, {}));
        // Guard against a hang; the replay of the won game takes a second.
        const std::optional<int> replayed = replay.waitForExit(60000ms);
        ASSERT_TRUE(replayed) << "the replay did not end";
        EXPECT_TRUE(WIFEXITED(*replayed) && WEXITSTATUS(*replayed) == 0) << describeStatus(*replayed);
        EXPECT_TRUE(fileText(path("replay.jsonl")) == fileText(path("live.jsonl"))) << "the replay's trace differs";
        EXPECT_TRUE(screenPixels(path("replay.png")) == live.shown) << "the replay ends on another screen";
        EXPECT_EQ(state_.problem(live), "") << "recorded:\n" << live.recording;
    }

private:
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    long recordedKeys() const {
        long n = 0;
        for (const std::string& line : textLines(fileText(path("live.keys")))) n += !line.empty() && line[0] != '#';
        return n;
    }

    // The trace's new whole lines.
    void readTrace() {
        std::ifstream in(path("live.jsonl"), std::ios::binary);
        if (!in) return;
        in.seekg(traceRead_);
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        traceRead_ += static_cast<std::streamoff>(chunk.size());
        partial_ += chunk;
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos; partial_.erase(0, nl + 1))
            progress_.trace.push_back(partial_.substr(0, nl));
    }

    const State& state_;
    const Stop& stop_;
    int slot_;
    std::string dir_;
    std::optional<Child> child_;
    std::chrono::steady_clock::time_point startedAt_;
    std::optional<Window> window_;
    Progress progress_;
    size_t cue_ = 0;
    std::optional<std::chrono::steady_clock::time_point> heldSince_;   // the cue's condition, first seen
    std::optional<std::chrono::steady_clock::time_point> focusSince_;  // this window took the keyboard
    static inline std::chrono::steady_clock::time_point focusFreeAt;   // another window may take it
    static constexpr std::chrono::milliseconds kFocusTakes{300};
    std::optional<std::chrono::steady_clock::time_point> typedAt_;  // the cue's key, last typed
    long keysBefore_ = 0;                                           // in the recording, before it
    static constexpr std::chrono::milliseconds kKeyArrives{1000};
    std::streamoff traceRead_ = 0;
    std::string partial_;
    bool stopped_ = false, hung_ = false;
    std::optional<int> status_;
};

// One state at a time on a display of its own, its five stops side by side;
// CTest runs the states in parallel.
class WindowEndings : public ::testing::TestWithParam<size_t> {};

TEST_P(WindowEndings, EachStopEndsWithItsStatusAndReplaysToTheScreenShown) {
    const State& state = kStates[GetParam()];
    const VirtualDisplay display(std::to_string(kSlotWidth * std::size(kStops)) + "x1024x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb (" KELVORA_XVFB ") did not start";
    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);

    std::vector<std::unique_ptr<LiveRun>> running;
    for (size_t i = 0; i < std::size(kStops); ++i)
        running.push_back(std::make_unique<LiveRun>(state, kStops[i], int(i), display.name()));
    size_t checked = 0;
    while (!running.empty()) {
        XSync(x, False);
        for (const auto& run : running) run->poll(x);
        for (auto it = running.begin(); it != running.end();) {
            if (!(*it)->done()) {
                ++it;
                continue;
            }
            (*it)->check();
            ++checked;
            it = running.erase(it);
        }
        std::this_thread::sleep_for(10ms);  // between looks, not a wait for anything
    }
    XCloseDisplay(x);
    EXPECT_EQ(checked, std::size(kStops));
}

std::string testName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name;
    bool upper = true;
    for (const char c : std::string(kStates[info.param].name)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            upper = c == ' ';
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(States, WindowEndings, ::testing::Range<size_t>(0, kStates.size()), testName);

}  // namespace
