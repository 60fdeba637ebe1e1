// The libretro host's frames in the game's own time: a frame a call, a burst
// of drawing shown whole, a loop that only draws shown inside it, the game's
// time standing still while it waits, and nothing sent when nothing changed.
#include <gtest/gtest.h>

#include <functional>

#include "hosts/libretro/libretro_host.h"
#include "services/clock.h"
#include "services/clock_state.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "services/platform.h"
#include "state/game_state.h"

namespace {

constexpr int64_t kFrame = LibretroHost::kFrameNanos;

// The colour of one pixel of the frame the host would send, as XRGB8888.
uint32_t shownAt(const LibretroHost& host, int x, int y) {
    return static_cast<const uint32_t*>(host.picture())[y * kScreenWidth + x];
}

class LibretroHostTest : public ::testing::Test {
protected:
    void run(std::function<void()> program) {
        game = GameState{};
        host.start([program = std::move(program)] {
            setMode(kGraphicsMode);
            program();
        });
        startPlatform(host);
    }
    void frame(std::vector<Keystroke> keys = {}) {
        host.runFrame(keys, false);
        host.present();
    }
    LibretroHost host;
};

// An erase that a frame's end falls in the middle of, and its redraw: the
// frame shows the redrawn figure, at the pause after it.
TEST_F(LibretroHostTest, AShortBurstOfDrawingIsShownWhole) {
    run([] {
        // A fill of 200 rows costs 5.1 ms.
        setColour(Colour::white);
        fillRect(10, 29, 10, 209);
        delayMs(10);  // to 15.1 ms
        setColour(Colour::black);
        fillRect(10, 29, 10, 209);  // to 20.2 ms: the frame's end falls inside it
        setColour(Colour::white);
        fillRect(10, 29, 10, 209);
        delayMs(1000);
    });
    frame();
    ASSERT_NE(host.picture(), nullptr);
    EXPECT_EQ(shownAt(host, 15, 15), kEgaPalette[Colour::white]);
    EXPECT_GT(virtualNanos(), 1'000'000'000) << "the frame ended at the pause after the redraw";
}

// A loop that draws for longer than a frame with no pause or read is shown
// inside it, a frame at a time, as the title's letters form.
TEST_F(LibretroHostTest, ALongLoopOfDrawingIsShownInsideIt) {
    run([] {
        setColour(Colour::white);
        for (int16_t x = 0;; x = static_cast<int16_t>((x + 1) % kScreenWidth))
            fillRect(x, x, 0, 99);  // a bar that grows 2.3 ms a column
    });
    for (int n = 1; n <= 5; ++n) {
        frame();
        ASSERT_NE(host.picture(), nullptr);
        EXPECT_GE(virtualNanos(), n * kFrame);
        EXPECT_LT(virtualNanos(), n * kFrame + 25'000'000) << "frame " << n;
    }
}

// Each call runs the game its 1/60 s: a long pause gives one new picture and
// then frames without one; waiting for a key, the game's time stands still.
TEST_F(LibretroHostTest, FramesFollowTheGamesTimeAndWaitsStandStill) {
    run([] {
        setColour(Colour::yellow);
        fillRect(0, 9, 0, 9);
        delayMs(100);
        waitKey();
        setColour(Colour::green);
        fillRect(0, 9, 0, 9);
        delayMs(1000);
    });
    frame();
    EXPECT_NE(host.picture(), nullptr);
    EXPECT_EQ(shownAt(host, 5, 5), kEgaPalette[Colour::yellow]);
    int sent = 0;
    for (int i = 0; i < 5; ++i) {
        frame();
        sent += host.picture() != nullptr;
    }
    EXPECT_EQ(sent, 0) << "the pause shows nothing new";
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(host.pace().waiting);
    const int64_t stood = virtualNanos();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(virtualNanos(), stood);
    frame({{' ', 0}});
    EXPECT_FALSE(host.pace().waiting);
    ASSERT_NE(host.picture(), nullptr);
    EXPECT_EQ(shownAt(host, 5, 5), kEgaPalette[Colour::green]);
    EXPECT_LT(virtualNanos() - stood, 1'001'000'000) << "the fill and the pause, nothing of the wait";
}

// Unwound wherever it stands, the program's frames end as an exception's
// would; a new start begins at time zero.
TEST_F(LibretroHostTest, AStoppedProgramStartsAgainFromTheStart) {
    int starts = 0;
    bool unwound = false;
    struct Flag {
        bool& set;
        ~Flag() { set = true; }
    };
    run([&] {
        ++starts;
        Flag flag{unwound};
        for (;;) delayMs(10);
    });
    for (int i = 0; i < 10; ++i) frame();
    host.stop();
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(host.running());
    run([&] {
        ++starts;
        for (;;) delayMs(10);
    });
    frame();
    EXPECT_EQ(starts, 2);
    EXPECT_LT(virtualNanos(), 2 * kFrame);
    host.stop();
}

}  // namespace
