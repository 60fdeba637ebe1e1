// Moving figures as a player watches them: the window grabbed as fast as it
// can be read back, and no picture may show a figure erased and not yet
// redrawn. The regions looked at hold nothing but the figure that moves.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "window_support.h"

namespace {

using namespace std::chrono_literals;
using namespace window_test;

std::string writeScript(const std::string& text) {
    std::string path = testHome().path() + "/motion.keys";
    std::ofstream(path) << text;
    return path;
}

// Along the hallway of floor 2 the player walks left from x 438 for a
// hundred ticks; on floor 5 the guard patrols. Below the gems and the
// panels, the rows of their legs hold nothing else.
TEST(Motion, ThePlayerAndTheGuardNeverBlinkOutWhileTheyWalk) {
    const std::string script = writeScript("1 SPACE\n2 SPACE\n3 LEFT\n115 END\n");
    GameWindow w({"--keys", script, "--scale", "1"});
    ASSERT_EQ(w.problem(), "");
    const ScreenArea player{178, 462, 134, 147}, guard{178, 462, 287, 297};
    bool started = false;
    int grabs = 0, playerMissing = 0, guardMissing = 0;
    std::set<std::pair<int, int>> places;  // where the two figures were seen
    // Guard: the walk is five seconds of game.
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!w.game->exited() && std::chrono::steady_clock::now() < giveUp) {
        const std::optional<Lit> p = litPixels(w.x, *w.window, player), g = litPixels(w.x, *w.window, guard);
        if (!p || !g) break;
        if (!started) {
            // The building with both figures in it (the instructions show them too).
            started = p->pixels > 0 && g->pixels > 0 && buildingProblem(w.picture()).empty();
            continue;
        }
        ++grabs;
        playerMissing += p->pixels == 0;
        guardMissing += g->pixels == 0;
        places.insert({p->left, g->left});
    }
    ASSERT_TRUE(started) << "the walk never showed";
    RecordProperty("grabs", grabs);
    EXPECT_GE(grabs, 100) << "too few grabs to see a blink";
    EXPECT_GE(places.size(), 50u) << "the figures did not move";
    EXPECT_EQ(playerMissing, 0) << "of " << grabs << " pictures";
    EXPECT_EQ(guardMissing, 0) << "of " << grabs << " pictures";
}

}  // namespace
