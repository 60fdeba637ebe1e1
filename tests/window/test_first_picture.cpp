// The window's first picture waits for nothing it does not need: the
// question of the graphics card is answered while the game already shows,
// and the answer is kept for the next start. And a screen that stands still
// costs no pictures.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <fstream>
#include <regex>
#include <string>

#include "window_support.h"

namespace {

using namespace window_test;

struct HeldRun {
    long started = -1, asked = -1, beforeAnswer = -2, pictures = -1;
    std::string presenter;
    std::optional<int> status;
    std::string err;
};

// The held probe's program through a replay that stops at read 200, in the
// title's glow, on a display of its own; `config` is its settings folder.
HeldRun runHeld(const std::string& answerAt, const std::string& answer, const std::string& config,
                const char* binary = KELVORA_HELD_PROBE, const std::string& keys = "200 END\n") {
    const std::string script = config + "/stop.keys";
    std::filesystem::create_directories(config);
    std::ofstream(script) << keys;
    int err[2];
    EXPECT_EQ(pipe(err), 0);
    std::vector<std::string> args = {"--keys", script, "--stats"};
    if (binary == std::string(KELVORA_HELD_PROBE)) args.insert(args.begin(), {answerAt, answer});
    HeldRun run;
    {
        GameWindow w(args, err[1], false, "1280x1024x24", {"XDG_CONFIG_HOME=" + config}, binary);
        ::close(err[1]);
        EXPECT_EQ(w.problem(), "");
        // Guard against a hang: 200 reads of the title take well under a second.
        if (w.game) run.status = w.game->waitForExit(std::chrono::milliseconds(20000));
    }
    run.err = readUntilClosed(err[0]);
    ::close(err[0]);
    std::smatch m;
    const std::regex said(
        "held probe: started (-?\\d+), asked (-?\\d+), pictures before the answer (-?\\d+), pictures (\\d+), (.*)");
    if (std::regex_search(run.err, m, said)) {
        run.started = std::stol(m[1]);
        run.asked = std::stol(m[2]);
        run.beforeAnswer = std::stol(m[3]);
        run.pictures = std::stol(m[4]);
        run.presenter = m[5];
    }
    return run;
}

// What the settings file keeps of the graphics card: yes, no or nothing.
std::string keptAnswer(const std::string& conf) {
    std::smatch m;
    const std::string text = fileText(conf);
    static const std::regex line("graphics-card = (yes|no) on (\\S+)");
    return std::regex_search(text, m, line) ? std::string(m[1]) : "";
}

// Read 200 comes, every picture of the title up to it shows, and the
// probe, asked as the window went, has still not answered.
TEST(FirstPicture, TheGameShowsAndRunsWhileTheGraphicsCardIsNeverAnswered) {
    const HeldRun run = runHeld("never", "", testHome().path() + "/never");
    ASSERT_TRUE(endedWithStatus0(run.status)) << run.err;
    EXPECT_EQ(run.started, 1) << run.err;
    EXPECT_GE(run.asked, 1) << run.err;
    EXPECT_EQ(run.beforeAnswer, -1) << "answered? " << run.err;
    EXPECT_GE(run.pictures, 2) << run.err;
    EXPECT_EQ(run.presenter, "software");
}

// The answer comes at the first read: the first picture is up by then, the
// software presenter stays for the run (moving would remake the window
// before the player's eyes) and the answer is kept for this display.
TEST(FirstPicture, TheAnswerComesAfterTheFirstPictureAndIsKeptForTheNextStart) {
    const struct {
        const char* answer;
        const char* kept;
    } cases[] = {
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "yes"},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "no"},
        {"", "no"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string config = testHome().path() + "/answered-" + std::to_string(n++);
        const HeldRun run = runHeld("1", c.answer, config);
        ASSERT_TRUE(endedWithStatus0(run.status)) << run.err;
        EXPECT_GE(run.beforeAnswer, 1) << run.err;
        EXPECT_EQ(run.presenter, "software");
        EXPECT_EQ(keptAnswer(config + "/kelvora/kelvora.conf"), c.kept) << fileText(config + "/kelvora/kelvora.conf");
    }
}

// Given up in the building, the lose prompt stands at read 43 for a second
// and a half of a replay, 90 refreshes of a 60 Hz display: the window puts
// up at most the one picture that shows it, and nothing more while nothing
// changes.
TEST(StillScreen, APromptHeldPutsUpNoPictureOnceItShows) {
    const HeldRun run = runHeld("never", "", testHome().path() + "/prompt", KELVORA_HELD_PROBE,
                                "1 SPACE\n2 SPACE\n42 ESC\n43 WAIT 1500\n43 y\n+1 END\n");
    ASSERT_TRUE(endedWithStatus0(run.status)) << run.err;
    std::smatch m;
    const std::regex held("held read 43 for 1500 ms: (\\d+) pictures");
    ASSERT_TRUE(std::regex_search(run.err, m, held)) << run.err;
    EXPECT_LE(std::stol(m[1]), 1) << run.err;
    EXPECT_GT(run.pictures, 10) << "the title, the instructions, the building";
}

}  // namespace
