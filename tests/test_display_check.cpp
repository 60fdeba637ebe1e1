// The display check at start and the end of the program.
#include <string>
#include <vector>

#include "screens/program_exit.h"
#include "services/graphics.h"
#include "services/process_end.h"
#include "shell/display_check.h"
#include "support/game_fixture.h"
#include "support/run_end.h"

namespace {

// A PC console: a start mode, standard output, and a text page whose cursor
// an ANSI driver may or may not bring home.
struct ConsoleHost : HeadlessHost {
    int16_t mode = 3;
    bool display = true;
    bool ansiDriver = true;
    std::string out, console;
    std::vector<int16_t> modes;
    TextCursorPosition cursor{12, 0};
    int pageClears = 0;

    int16_t startMode() override { return mode; }
    bool displayAvailable() override { return display; }
    void modeChanged(int16_t m) override { modes.push_back(m); }
    void writeStdout(const char* text) override { out += text; }
    void consoleWrite(const char* text) override {
        console += text;
        cursor = ansiDriver ? TextCursorPosition{0, 0} : TextCursorPosition{13, 4};
    }
    TextCursorPosition textCursor() override { return cursor; }
    void clearTextPage() override { ++pageClears; }
};

class VideoTest : public GameTest {};

TEST_F(VideoTest, WithoutTheGraphicsModeTheProgramRefusesAndDrawsNothing) {
    ConsoleHost console;
    console.display = false;
    startPlatform(console);
    EXPECT_EQ(endStatus(checkVideo), 1);
    EXPECT_EQ(console.out, "Sorry, this program requires a 640 x 350 EGA graphics mode.\n");
    EXPECT_TRUE(console.modes.empty());
    EXPECT_EQ(getMode(), 3);
    EXPECT_EQ(softwareScreen().changes, 0u);
    EXPECT_EQ(game.savedVideoMode, 3);
}

TEST_F(VideoTest, TheCheckRemembersTheStartModeAndSwitches) {
    ConsoleHost console;
    startPlatform(console);
    checkVideo();
    EXPECT_EQ(game.savedVideoMode, 3);
    EXPECT_EQ(getMode(), kGraphicsMode);
    EXPECT_EQ(console.modes, (std::vector<int16_t>{kGraphicsMode}));
    EXPECT_TRUE(console.out.empty());
}

struct EndCase {
    int16_t startMode;
    bool ansiDriver;
    const char* consoleWritten;
    int pageClears;
};

TEST_F(VideoTest, TheEndRestoresTheStartModeAndClearsATextScreen) {
    const EndCase cases[] = {
        {3, true, "\x1b[2J", 0},   // the driver cleared the screen and homed the cursor
        {3, false, "\x1b[2J", 1},  // printed as text: the page is cleared directly
        {7, false, "\x1b[2J", 1},  // the monochrome text mode too
        {kDesktopMode, true, "", 0}, {kDesktopMode, false, "", 0},
    };
    for (const EndCase& c : cases) {
        ConsoleHost console;
        console.mode = c.startMode;
        console.ansiDriver = c.ansiDriver;
        startPlatform(console);
        checkVideo();
        EXPECT_EQ(endStatus(exitProgram), 0) << "a normal end is a success";
        EXPECT_EQ(getMode(), c.startMode);
        EXPECT_EQ(console.modes, (std::vector<int16_t>{kGraphicsMode, c.startMode}));
        EXPECT_EQ(console.console, c.consoleWritten) << "start mode " << c.startMode;
        EXPECT_EQ(console.pageClears, c.pageClears) << "start mode " << c.startMode << " driver " << c.ansiDriver;
    }
}

}  // namespace
