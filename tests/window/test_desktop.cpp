// The window as players of old-game ports expect it: fullscreen and back,
// the window's first size and shape, sharp whole-multiple scaling, and a
// game that stands still when paused or minimised. Keys are typed with
// xdotool, as a person's keyboard would, into the focused window.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "window_support.h"

namespace {

using namespace std::chrono_literals;
using namespace window_test;

// xdotool's command on the game's display, waited for.
void xdotool(const GameWindow& w, std::vector<std::string> args) {
    args.insert(args.begin(), KELVORA_XDOTOOL);
    Child tool(args, environmentWith({}, {"DISPLAY=" + w.display.name()}), -1, true);
    tool.waitForExit(10000ms);  // guard: xdotool returns at once
}

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
Size sizeOf(const GameWindow& w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(w.x, *w.window, &a)) return {};
    return {a.width, a.height};
}
// The size once it is `want`, or the last one seen; the tries are a guard,
// a window manager answering within milliseconds.
Size waitForSize(const GameWindow& w, Size want) {
    Size now;
    for (int tries = 0; tries < 100 && !(now == want); ++tries) {
        XSync(w.x, False);
        now = sizeOf(w);
        if (!(now == want)) std::this_thread::sleep_for(50ms);
    }
    return now;
}

long lineCount(const std::string& path) {
    const std::string text = fileText(path);
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

constexpr Size kScreen{1280, 1024};  // the virtual display's

TEST(Desktop, F11AndAltEnterToggleFullscreenAndNeverReachTheGame) {
    const std::string recording = testPath("r.keys");
    GameWindow w({"--record", recording, "--scale", "1"}, -1, true);
    ASSERT_EQ(w.problem(), "");
    const Size windowed = waitForSize(w, {640, 480});
    ASSERT_EQ(windowed, (Size{640, 480}));
    for (const char* key : {"F11", "alt+Return", "alt+KP_Enter"}) {
        xdotool(w, {"key", key});
        EXPECT_EQ(waitForSize(w, kScreen), kScreen) << key << " into fullscreen";
        xdotool(w, {"key", key});
        EXPECT_EQ(waitForSize(w, windowed), windowed) << key << " back";
    }
    EXPECT_TRUE(endedWithStatus0(w.close()));
    // The title ends at any key the game gets: none did.
    const std::string keys = fileText(recording);
    EXPECT_EQ(keys.find("ENTER"), std::string::npos) << keys;
    EXPECT_NE(keys.find(" END"), std::string::npos) << keys;
}

TEST(Desktop, FullscreenFromTheStartFillsTheScreen) {
    GameWindow w({"--fullscreen"}, -1, true);
    ASSERT_EQ(w.problem(), "");
    EXPECT_EQ(waitForSize(w, kScreen), kScreen);
    EXPECT_TRUE(endedWithStatus0(w.close()));
}

TEST(Desktop, ScaleAndPixelShapeSetTheWindowsFirstSize) {
    const struct {
        std::vector<std::string> args;
        Size size;
    } cases[] = {
        {{"--scale", "1"}, {640, 480}},
        {{"--square-pixels", "--scale", "1"}, {640, 350}},
        {{"--scale", "2"}, {1280, 960}},
        {{}, {640, 480}},  // the largest multiple that leaves room on a 1280 x 1024 desktop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        GameWindow w(c.args);
        ASSERT_EQ(w.problem(), "");
        EXPECT_EQ(waitForSize(w, c.size), c.size);
        EXPECT_TRUE(endedWithStatus0(w.close()));
    }
}

TEST(Desktop, IntegerScalingShowsEveryScreenPixelAsASolidBlock) {
    GameWindow w({"--integer-scaling", "--scale", "2"});
    ASSERT_EQ(w.problem(), "");
    ASSERT_EQ(waitForSize(w, {1280, 960}), (Size{1280, 960}));
    std::this_thread::sleep_for(1500ms);  // the title's letters are up
    const Picture pic = w.picture();
    // 960 rows hold the 350 screen rows twice; twice across keeps the
    // monitor's shape nearest: 1280 x 700, centred, black above and below.
    constexpr int kTop = 130, kBottom = kTop + 700;
    std::set<int> colours;
    int blends = 0, broken = 0, border = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const Rgb c = pic.at(x, y);
            if (y < kTop || y >= kBottom) {
                border += !isBlack(c);
                continue;
            }
            const int index = paletteIndexOf(c);
            blends += index < 0;
            colours.insert(index);
            const Rgb corner = pic.at(x & ~1, kTop + ((y - kTop) & ~1));
            broken += c.r != corner.r || c.g != corner.g || c.b != corner.b;
        }
    EXPECT_EQ(blends, 0) << "pixels that mix two colours";
    EXPECT_EQ(broken, 0) << "pixels unlike the rest of their 2 x 2 block";
    EXPECT_EQ(border, 0) << "lit pixels in the borders";
    EXPECT_GE(colours.size(), 3u) << "the title's colours";
    EXPECT_TRUE(endedWithStatus0(w.close()));
}

TEST(Desktop, PauseAndMinimisingFreezeTheGameAndItsTime) {
    const std::string trace = testPath("t.jsonl");
    GameWindow w({"--trace", trace}, -1, true);
    ASSERT_EQ(w.problem(), "");
    ASSERT_EQ(waitForBuilding(w.x, *w.window), "");
    // The guard patrols: a tick every 41 ms or so.
    std::this_thread::sleep_for(500ms);
    const long before = lineCount(trace);
    ASSERT_GT(before, 0);

    xdotool(w, {"key", "Pause"});
    std::this_thread::sleep_for(300ms);
    const long paused = lineCount(trace);
    const Picture first = w.picture();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(lineCount(trace), paused) << "ticks while paused";
    EXPECT_EQ(first.pixels.size(), w.picture().pixels.size());
    EXPECT_TRUE(std::equal(first.pixels.begin(), first.pixels.end(), w.picture().pixels.begin(), [](Rgb a, Rgb b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    })) << "the picture moved while paused";

    // The key that ends the pause does not reach the game: LEFT would walk.
    xdotool(w, {"key", "Left"});
    std::this_thread::sleep_for(1s);
    const long resumed = lineCount(trace);
    EXPECT_GT(resumed, paused + 10) << "ticks after the pause";
    const std::string text = fileText(trace);
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_NE(last.find("\"playerWalkingLeft\":0"), std::string::npos) << last;

    xdotool(w, {"windowminimize", std::to_string(*w.window)});
    std::this_thread::sleep_for(300ms);
    const long minimised = lineCount(trace);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(lineCount(trace), minimised) << "ticks while minimised";
    xdotool(w, {"windowactivate", std::to_string(*w.window)});
    std::this_thread::sleep_for(1s);
    EXPECT_GT(lineCount(trace), minimised + 10) << "ticks once restored";
    EXPECT_TRUE(endedWithStatus0(w.close()));
}

// The WAIT lines of a recording: read, milliseconds.
std::map<long, long> waitsIn(const std::string& path) {
    std::map<long, long> waits;
    std::istringstream lines(fileText(path));
    for (std::string line; std::getline(lines, line);) {
        long read = 0, millis = 0;
        char word[8] = {};
        if (std::sscanf(line.c_str(), "%ld %7s %ld", &read, word, &millis) == 3 && std::string(word) == "WAIT")
            waits[read] = millis;
    }
    return waits;
}

TEST(Desktop, AReplayInTheWindowHoldsEachWaitAsTheRecordedGameDid) {
    const std::string recording = testPath("live.keys"), again = testPath("again.keys");
    {
        GameWindow w({"--record", recording, "--scale", "1"});
        ASSERT_EQ(w.problem(), "");
        std::this_thread::sleep_for(1500ms);
        typeKey(w.x, *w.window, XK_space);  // the title ends; the instructions wait
        std::this_thread::sleep_for(1500ms);
        typeKey(w.x, *w.window, XK_space);  // into play
        std::this_thread::sleep_for(1000ms);
        typeKey(w.x, *w.window, XK_Escape);  // given up: the lose prompt waits
        std::this_thread::sleep_for(1000ms);
        ASSERT_TRUE(endedWithStatus0(w.close()));
    }
    const std::map<long, long> recorded = waitsIn(recording);
    ASSERT_EQ(recorded.size(), 2u) << fileText(recording);
    EXPECT_GE(recorded.begin()->second, 1000) << "the instructions stood about 1.5 s";

    // The replay plays by itself to where the window was closed, and its
    // own recording notes the waits it held.
    GameWindow replay({"--keys", recording, "--record", again, "--scale", "1"});
    ASSERT_EQ(replay.problem(), "");
    const std::optional<int> status = replay.game->waitForExit(60000ms);  // guard: it takes about five seconds
    ASSERT_TRUE(endedWithStatus0(status));
    const std::map<long, long> held = waitsIn(again);
    ASSERT_EQ(held.size(), recorded.size()) << fileText(again);
    long recordedTotal = 0, heldTotal = 0;
    for (const auto& [read, millis] : recorded) {
        ASSERT_TRUE(held.count(read)) << "read " << read;
        EXPECT_GE(held.at(read), millis) << "read " << read;
        recordedTotal += millis;
        heldTotal += held.at(read);
    }
    EXPECT_LE(heldTotal - recordedTotal, 1000) << "the replay's waits against the recorded ones, in ms";
}

}  // namespace
