// The program in its window, seen the way a desktop sees it: on a virtual X
// display of its own, found by its title, photographed, resized and closed
// with the window manager's close request.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <optional>
#include <string>

#include "window_support.h"

namespace {

using namespace std::chrono_literals;
using namespace window_test;

TEST(Window, ShowsTheBuildingAt4To3AndEndsWithStatus0WhenClosed) {
    const VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb (" KELVORA_XVFB ") did not start";
    Child game({KELVORA_BINARY},
               environmentWith({"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {"DISPLAY=" + display.name()}));
    ASSERT_TRUE(game.started());

    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    std::optional<Window> window;
    // Guard: the window is up in well under a second.
    for (int tries = 0; tries < 200 && !window; ++tries) {
        XSync(x, False);
        window = findWindowNamed(x, DefaultRootWindow(x), "KELVORA");
        if (!window) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(window) << "no window titled KELVORA";
    XSetInputFocus(x, *window, RevertToParent, CurrentTime);

    const std::string first = waitForBuilding(x, *window);
    EXPECT_EQ(first, "") << "at the window's first size";

    // Wider than 4:3: the picture keeps its shape between black bars.
    XResizeWindow(x, *window, 900, 450);
    XSync(x, False);
    const std::string resized = waitForBuilding(x, *window);
    EXPECT_EQ(resized, "") << "in a 900 x 450 window";

    askToClose(x, *window);
    XCloseDisplay(x);
    // Guard against a hang; closing takes a few milliseconds.
    const std::optional<int> status = game.waitForExit(10000ms);
    ASSERT_TRUE(status) << "still running after the close request";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
}

// No display at all, and SDL's drivers that draw into memory asked for by
// name, even with an X display there: nobody would see the game, so it
// refuses as the PC without an EGA card did.
TEST(Window, WithoutADisplayPrintsTheRefusalAndEndsWithStatus1) {
    const struct {
        const char* what;
        const char* driver;  // SDL_VIDEODRIVER, or none
        bool xDisplay;
    } cases[] = {
        {"no X display and no Wayland compositor", nullptr, false},
        {"SDL_VIDEODRIVER=dummy", "dummy", true},
        {"SDL_VIDEODRIVER=offscreen", "offscreen", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<VirtualDisplay> display;
        if (c.xDisplay) {
            display.emplace();
            ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        }
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // No Wayland compositor to fall back on: the runtime directory where
        // one would have its socket is an empty one.
        char runtime[] = "/tmp/kelvora-no-display-XXXXXX";
        ASSERT_NE(mkdtemp(runtime), nullptr);
        std::vector<std::string> added = {std::string("XDG_RUNTIME_DIR=") + runtime};
        if (display) added.push_back("DISPLAY=" + display->name());
        if (c.driver) added.push_back(std::string("SDL_VIDEODRIVER=") + c.driver);
        Child game({KELVORA_BINARY},
                   environmentWith({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"}, added), out[1]);
        close(out[1]);
        std::string printed;
        char buffer[256];
        pollfd p{out[0], POLLIN, 0};
        // Guard: the refusal comes at once.
        while (poll(&p, 1, 10000) == 1) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            printed.append(buffer, static_cast<size_t>(n));
        }
        close(out[0]);
        const std::optional<int> status = game.waitForExit(10000ms);
        rmdir(runtime);
        ASSERT_TRUE(status) << "still running without a display";
        EXPECT_EQ(printed, "Sorry, this program requires a 640 x 350 EGA graphics mode.\n");
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describeStatus(*status);
    }
}

}  // namespace
