// Gamepads in the window: SDL's virtual joystick stands in for a pad in a
// player's hands (tests/window/pad_player.cpp), so no hardware is needed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "window_support.h"

namespace {

using namespace window_test;

// The keystrokes of a recording, read by read: its waits, checks and end left out.
std::vector<std::string> keyLines(const std::string& path) {
    static const std::regex key(R"(^\d+ (?!WAIT|CHECK|END)\S+$)");
    std::vector<std::string> keys;
    std::istringstream in(fileText(path));
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, key)) keys.push_back(line);
    return keys;
}

class Gamepad : public TempDirTest {
protected:
    // The pad's events reach the game whichever window has the focus; the
    // settings folder is the test's own.
    std::vector<std::string> environment() const {
        return {"HOME=" + dir, "XDG_CONFIG_HOME=" + path("config"), "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1"};
    }
};

// The recorded won game played on the pad alone: through the title and the
// instructions, walking (on the d-pad and the stick by turns), calling
// cars, riding to every kind of floor (the ones beside the car's, and the
// ones a floor button held chooses), taking the gems, out of the exit and
// "n" at the prompt. Between two keys the pad
// is unplugged and plugged back in; the game goes on with it. At its own
// pace: three minutes.
TEST_F(Gamepad, AWonGamePlayedOnThePadAloneReplaysToTheSameScreensAndTrace) {
    const std::string plan = KELVORA_TEST_DATA "/won_game.keys";
    GameWindow w(
        {plan, "--unplug-at", "450", "--plug-at", "520", "--record", path("pad.keys"), "--trace", path("window.jsonl")},
        -1, false, "1280x1024x24", environment(), KELVORA_PAD_PLAYER);
    ASSERT_EQ(w.problem(), "");
    // Guard: the game takes three minutes at its own pace.
    const std::optional<int> status = w.game->waitForExit(600s);
    ASSERT_TRUE(endedWithStatus0(status)) << "the farewell's key ends the run";

    EXPECT_EQ(keyLines(path("pad.keys")), keyLines(plan)) << "the pad gave the won game's keys at its reads";
    // The replay checks the window's screens and state at every check line.
    const std::string replay =
        std::string(KELVORA_BINARY) + " --headless --keys " + path("pad.keys") + " --trace " + path("replay.jsonl");
    EXPECT_EQ(std::system(replay.c_str()), 0) << replay;
    const std::string windowTrace = fileText(path("window.jsonl"));
    EXPECT_GT(windowTrace.size(), 1000u);
    EXPECT_TRUE(windowTrace == fileText(path("replay.jsonl"))) << "the replay's trace differs from the window's";
}

// A pad SDL has no mapping for gives nothing, until a mapping names it:
// in gamecontrollerdb.txt beside the settings file, or in
// SDL_GAMECONTROLLERCONFIG.
TEST_F(Gamepad, APadSdlDoesNotKnowPlaysByTheMappingBesideTheSettingsOrInTheEnvironment) {
    FILE* guidOut = popen(KELVORA_PAD_PLAYER " --unknown-pad-guid", "r");
    ASSERT_NE(guidOut, nullptr);
    char guid[64] = {};
    ASSERT_NE(std::fgets(guid, sizeof guid, guidOut), nullptr);
    pclose(guidOut);
    const std::string mapping = std::string(guid, 32) +
                                ",KELVORA unknown test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,dpup:b11,"
                                "dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,platform:Linux,";
    {
        std::ofstream plan(path("plan.keys"));
        plan << "1 SPACE\n2 SPACE\n3 LEFT\n";
    }
    const std::vector<std::string> played = {"1 SPACE", "2 SPACE", "3 LEFT"};
    const struct {
        const char* where;
        bool inFile, inEnvironment;
        std::vector<std::string> keys;
    } cases[] = {
        {"nowhere", false, false, {}},
        {"beside the settings", true, false, played},
        {"in SDL_GAMECONTROLLERCONFIG", false, true, played},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(path("config"));
        if (c.inFile) {
            std::filesystem::create_directories(path("config/kelvora"));
            std::ofstream(path("config/kelvora/gamecontrollerdb.txt")) << "# a pad of our own\n" << mapping << "\n";
        }
        std::vector<std::string> env = environment();
        if (c.inEnvironment) env.push_back("SDL_GAMECONTROLLERCONFIG=" + mapping);
        std::filesystem::remove(path("pad.keys"));
        GameWindow w({path("plan.keys"), "--unknown-pad", "--end-at", "20", "--record", path("pad.keys")}, -1, false,
                     "1280x1024x24", env, KELVORA_PAD_PLAYER);
        ASSERT_EQ(w.problem(), "") << c.where;
        // Guard: twenty reads take a second or two.
        EXPECT_TRUE(endedWithStatus0(w.game->waitForExit(60s))) << c.where;
        ASSERT_TRUE(std::filesystem::exists(path("pad.keys"))) << "the run ended with its recording";
        EXPECT_EQ(keyLines(path("pad.keys")), c.keys) << "the mapping " << c.where;
    }
}

}  // namespace
