// The program in its window, seen the way a desktop sees it: on a virtual X
// display of its own, found by its title, photographed, resized and closed
// with the window manager's close request.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "screens/title_and_instructions.h"
#include "services/screen.h"
#include "window_support.h"

namespace {

using namespace std::chrono_literals;
using namespace window_test;

// Both presenters show the same picture.
class Presenter : public testing::TestWithParam<std::string> {};

TEST_P(Presenter, ShowsTheBuildingAt4To3AndEndsWithStatus0WhenClosed) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    GameWindow w({"--renderer", GetParam(), "--stats"}, err[1]);
    ::close(err[1]);
    ASSERT_EQ(w.problem(), "");

    const std::string first = waitForBuilding(w.x, *w.window);
    EXPECT_EQ(first, "") << "at the window's first size";

    // Wider than 4:3: the picture keeps its shape between black bars.
    XResizeWindow(w.x, *w.window, 900, 450);
    XSync(w.x, False);
    const std::string resized = waitForBuilding(w.x, *w.window);
    EXPECT_EQ(resized, "") << "in a 900 x 450 window";

    const std::optional<int> status = w.close();
    ASSERT_TRUE(status) << "still running after the close request";
    EXPECT_TRUE(endedWithStatus0(status)) << describeStatus(*status);
    const std::string stats = readUntilClosed(err[0]);
    ::close(err[0]);
    EXPECT_NE(stats.find("presenter " + GetParam()), std::string::npos) << stats;
}

INSTANTIATE_TEST_SUITE_P(Window, Presenter, testing::Values("software", "gpu"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The colours of the title's block-letter cells in a picture: how many are
// black, red (4), light red (12) or anything else.
struct CellCount {
    int black = 0, red = 0, lightRed = 0, other = 0;
};

TEST(Window, TheTitleLettersFormPassByPassBeforeTheyGlow) {
    GameWindow w({});
    ASSERT_EQ(w.problem(), "");
    std::set<std::vector<int>> forming;  // distinct pictures of red cells among black ones
    bool glowing = false;
    // Guard: the letters form in about a second.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!glowing && std::chrono::steady_clock::now() < giveUp) {
        const Picture pic = w.picture();
        std::vector<int> cells;
        CellCount n;
        for (int i = 0; i < kTitleCellCount; ++i) {
            const int c = screenColourAt(pic, (titleCells.xmin[i] + titleCells.xmax[i]) / 2.0,
                                         (titleCells.ymin[i] + titleCells.ymax[i]) / 2.0);
            cells.push_back(c);
            ++(c == 0 ? n.black : c == 4 ? n.red : c == 12 ? n.lightRed : n.other);
        }
        if (n.lightRed > 0)
            glowing = true;
        else if (n.black > 0 && n.red > 0 && n.other == 0)
            forming.insert(cells);
    }
    EXPECT_TRUE(glowing) << "the letters never glowed light red";
    // Twelve passes: a window that showed only the finished word would have none.
    EXPECT_GE(forming.size(), 3u) << "pictures of the letters half formed";
    EXPECT_TRUE(endedWithStatus0(w.close()));
}

// The recorded won game, stopped before the key that ends the cheer.
std::string cheeringScript() {
    std::ifstream in(KELVORA_TEST_DATA "/won_game.keys");
    std::string script, line;
    while (std::getline(in, line) && line.find(" n") == std::string::npos) script += line + "\n";
    return script;
}

TEST(Window, AWonGameLeftCheeringShowsTheFigureInChangingColours) {
    const std::string path = testPath("cheer.keys");
    std::ofstream(path) << cheeringScript();
    GameWindow w({"--keys", path});
    ASSERT_EQ(w.problem(), "");

    // The box at the end of a game: a band between grey edges, blue when it
    // is won, red when lost. Guard: the replay plays its three minutes of
    // game at the game's own pace.
    const auto colourAt = [&](double x, double y) {
        const uint32_t c = windowColourAt(w.x, *w.window, x, y);
        return paletteIndexOf({int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)});
    };
    const auto boxBand = [&] { return colourAt(233, 175) == 7 && colourAt(249, 175) == 7 ? colourAt(241, 175) : -1; };
    // Before the box, the walk out along the bottom floor to the gap in the
    // wall, watched as fast as the window can be read: left of the left car,
    // the rows of the figure's legs hold nothing else, and no picture of the
    // walk may show the figure erased and not yet redrawn.
    const ScreenArea walkOut{30, 118, 334, 347};
    int band = -1, walkGrabs = 0, walkMissing = 0;
    const auto giveUp = std::chrono::steady_clock::now() + 600s;
    while (band != 1 && band != 4 && std::chrono::steady_clock::now() < giveUp) {
        const std::optional<Lit> walker = litPixels(w.x, *w.window, walkOut);
        ASSERT_TRUE(walker) << "the window went before the game ended";
        // In the building (its floor lines left of the left shaft), not on the
        // title, whose version line lies there too.
        if (walkGrabs > 0 || (walker->pixels > 0 && colourAt(75, 249) == 7 && colourAt(75, 299) == 7)) {
            ++walkGrabs;
            walkMissing += walker->pixels == 0;
        } else {
            std::this_thread::sleep_for(5ms);  // the long game before it
        }
        band = boxBand();
    }
    ASSERT_EQ(band, 1) << "no win box";
    RecordProperty("walkOutGrabs", walkGrabs);
    EXPECT_GE(walkGrabs, 50) << "too few grabs of the walk out to see a blink";
    EXPECT_EQ(walkMissing, 0) << "pictures of the walk out without the figure, of " << walkGrabs;

    // The figure stands at the gap in the wall, head at (40, 330).
    std::set<int> colours;
    for (int grabs = 0; grabs < 200; ++grabs) {
        const Picture pic = w.picture();
        for (int y = 322; y <= 349; ++y)
            for (int x = 32; x <= 48; ++x)
                if (const int c = screenColourAt(pic, x, y); c >= 9) colours.insert(c);
    }
    EXPECT_GE(colours.size(), 3u) << "the figure showed " << colours.size() << " of the colours 9 to 15";
    EXPECT_TRUE(endedWithStatus0(w.close()));
}

// No display at all, and SDL's drivers that draw into memory asked for by
// name, even with an X display there: nobody would see the game, so it
// refuses as the PC without an EGA card did.
TEST(Window, WithoutADisplayPrintsTheRefusalAndEndsWithStatus1) {
    const struct {
        const char* what;
        const char* driver;  // SDL_VIDEODRIVER, or none
        bool xDisplay;
        const char* unreachable;  // DISPLAY when it names no server, or none
        const char* cause;        // the line on stderr
    } cases[] = {
        {"no X display and no Wayland compositor", nullptr, false, nullptr,
         "kelvora: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
        {"DISPLAY names no server", nullptr, false, ":999", "kelvora: no display: cannot open ':999'\n"},
        {"SDL_VIDEODRIVER=dummy", "dummy", true, nullptr,
         "kelvora: no display: SDL's dummy driver shows nothing on a screen\n"},
        {"SDL_VIDEODRIVER=offscreen", "offscreen", true, nullptr,
         "kelvora: no display: SDL's offscreen driver shows nothing on a screen\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<VirtualDisplay> display;
        if (c.xDisplay) {
            display.emplace();
            ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        }
        int out[2], err[2];
        ASSERT_EQ(pipe(out), 0);
        ASSERT_EQ(pipe(err), 0);
        // No Wayland compositor to fall back on: the runtime directory where
        // one would have its socket is an empty one.
        std::string runtime = testPath("runtime-XXXXXX");
        ASSERT_NE(mkdtemp(runtime.data()), nullptr);
        std::vector<std::string> added = {"XDG_RUNTIME_DIR=" + runtime};
        if (display) added.push_back("DISPLAY=" + display->name());
        if (c.unreachable) added.push_back(std::string("DISPLAY=") + c.unreachable);
        if (c.driver) added.push_back(std::string("SDL_VIDEODRIVER=") + c.driver);
        Child game({KELVORA_BINARY},
                   environmentWith({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"}, added), out[1],
                   false, -1, err[1]);
        close(out[1]);
        close(err[1]);
        const std::string printed = readUntilClosed(out[0]);
        const std::string complaint = readUntilClosed(err[0]);
        close(out[0]);
        close(err[0]);
        const std::optional<int> status = game.waitForExit(10000ms);
        ASSERT_TRUE(status) << "still running without a display";
        EXPECT_EQ(printed, "Sorry, this program requires a 640 x 350 EGA graphics mode.\n");
        // The cause in one line, and no library's noise.
        EXPECT_EQ(complaint, c.cause);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describeStatus(*status);
    }
}

}  // namespace
