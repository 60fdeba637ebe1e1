// The RetroPad and the front end's keyboard as the keystrokes they give.
#include <gtest/gtest.h>
#include <libretro.h>

#include <string>
#include <vector>

#include "hosts/libretro/retro_keyboard.h"
#include "hosts/libretro/retropad.h"
#include "programs/session/key_names.h"
#include "services/controls_state.h"

namespace {

// Keystrokes written as the input scripts name them.
std::string named(Keystroke k) { return scriptNameOf(k).value_or("?"); }

struct Typed {
    std::vector<std::string> keys;
    Typematic::Sink sink() {
        return [this](Keystroke k) { keys.push_back(named(k)); };
    }
};

// A RetroPad played into the shared controls, as the core's session plays it.
struct Played {
    Typed typed;
    int pauses = 0;
    ControlFeed feed{{typed.sink(), [this] { ++pauses; }, nullptr}};
    PadFeed pads{feed};
    RetroPad pad;

    void frame(uint32_t held, int64_t now) {
        pad.update(held, now, pads);
        feed.due(now);
    }
};

struct PadCase {
    const char* name;
    unsigned button;  // RETRO_DEVICE_ID_JOYPAD_*
    ControlsContext context;
    std::vector<std::string> gives;
};

class PadButtons : public ::testing::TestWithParam<PadCase> {};

// The buttons by their place: the RetroPad's B is a pad's south button, A
// east, Y west, X north, and each does what that button does on a pad.
TEST_P(PadButtons, GiveWhatTheSameButtonGivesOnAPad) {
    const PadCase& c = GetParam();
    tellControls(c.context);
    Played played;
    played.frame(1u << c.button, 0);
    played.frame(0, 20'000);
    EXPECT_EQ(played.typed.keys, c.gives);
    tellControls({});
}

const ControlsContext kScreen{Asked::anyKey}, kWalking{Asked::play}, kAnswer{Asked::answer},
    kRidingAt3{Asked::riding, 3};
INSTANTIATE_TEST_SUITE_P(
    RetroPad, PadButtons,
    ::testing::Values(PadCase{"UpWalking", RETRO_DEVICE_ID_JOYPAD_UP, kWalking, {"UP"}},
                      PadCase{"DownWalking", RETRO_DEVICE_ID_JOYPAD_DOWN, kWalking, {"DOWN"}},
                      PadCase{"Left", RETRO_DEVICE_ID_JOYPAD_LEFT, kWalking, {"LEFT"}},
                      PadCase{"Right", RETRO_DEVICE_ID_JOYPAD_RIGHT, kWalking, {"RIGHT"}},
                      PadCase{"BGoesOnFromAScreen", RETRO_DEVICE_ID_JOYPAD_B, kScreen, {"SPACE"}},
                      PadCase{"BIsYes", RETRO_DEVICE_ID_JOYPAD_B, kAnswer, {"y"}},
                      PadCase{"BWalkingIsNothing", RETRO_DEVICE_ID_JOYPAD_B, kWalking, {}},
                      PadCase{"AIsNo", RETRO_DEVICE_ID_JOYPAD_A, kAnswer, {"n"}},
                      PadCase{"YGoesOnFromAScreen", RETRO_DEVICE_ID_JOYPAD_Y, kScreen, {"SPACE"}},
                      PadCase{"XIsTheCredits", RETRO_DEVICE_ID_JOYPAD_X, kScreen, {"!"}},
                      PadCase{"StartGoesOnFromAScreen", RETRO_DEVICE_ID_JOYPAD_START, kScreen, {"SPACE"}},
                      PadCase{"LIsNothing", RETRO_DEVICE_ID_JOYPAD_L, kRidingAt3, {}},
                      PadCase{"UpInACarIsTheFloorAbove", RETRO_DEVICE_ID_JOYPAD_UP, kRidingAt3, {"4"}},
                      PadCase{"DownInACarIsTheFloorBelow", RETRO_DEVICE_ID_JOYPAD_DOWN, kRidingAt3, {"2"}},
                      PadCase{"YInACarIsTheBottom", RETRO_DEVICE_ID_JOYPAD_Y, kRidingAt3, {"1"}},
                      PadCase{"AInACarIsTheMiddle", RETRO_DEVICE_ID_JOYPAD_A, kRidingAt3, {"4"}},
                      PadCase{"XInACarIsTheTop", RETRO_DEVICE_ID_JOYPAD_X, kRidingAt3, {"7"}},
                      PadCase{"NoFloorAboveTheTop", RETRO_DEVICE_ID_JOYPAD_UP, {Asked::riding, 7}, {}},
                      PadCase{"NoFloorBelowTheBottom", RETRO_DEVICE_ID_JOYPAD_DOWN, {Asked::riding, 1}, {}},
                      PadCase{"LeftInACarStepsOut", RETRO_DEVICE_ID_JOYPAD_LEFT, kRidingAt3, {"LEFT"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RetroPad, SelectGivesEscOnlyWhenPressedTwice) {
    tellControls(kWalking);
    Played played;
    const uint32_t select = 1u << RETRO_DEVICE_ID_JOYPAD_SELECT;
    played.frame(select, 0);
    played.frame(0, 100'000);
    EXPECT_TRUE(played.typed.keys.empty()) << "one press is a slip";
    played.frame(select, 900'000);
    EXPECT_EQ(played.typed.keys, std::vector<std::string>{"ESC"});
    played.frame(0, 1'000'000);
    played.frame(select, 3'000'000);
    played.frame(0, 3'100'000);
    played.frame(select, 5'000'000);
    played.frame(0, 5'100'000);
    EXPECT_EQ(played.typed.keys, std::vector<std::string>{"ESC"}) << "presses 2 s apart";
    tellControls({});
}

TEST(RetroPad, StartPausesWhileWalking) {
    tellControls(kWalking);
    Played played;
    played.frame(1u << RETRO_DEVICE_ID_JOYPAD_START, 0);
    EXPECT_EQ(played.pauses, 1);
    EXPECT_TRUE(played.typed.keys.empty());
    tellControls({});
}

TEST(RetroPad, AHeldDirectionRepeatsAsAHeldKeyUntilLetGo) {
    tellControls(kWalking);
    Played played;
    const uint32_t left = 1u << RETRO_DEVICE_ID_JOYPAD_LEFT;
    played.frame(left, 0);
    played.frame(left, kTypematicDelayMicros - 1);
    EXPECT_EQ(played.typed.keys.size(), 1u);
    played.frame(left, kTypematicDelayMicros + kTypematicPeriodMicros);
    EXPECT_EQ(played.typed.keys.size(), 3u);
    played.frame(0, 2 * kTypematicDelayMicros);
    played.frame(0, 10 * kTypematicDelayMicros);
    EXPECT_EQ(played.typed.keys, (std::vector<std::string>{"LEFT", "LEFT", "LEFT"}));
    tellControls({});
}

struct KeyCase {
    const char* name;
    std::vector<std::tuple<bool, unsigned, uint32_t>> events;
    std::vector<std::string> gives;
};

class FrontEndKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FrontEndKeys, GiveTheirKeystroke) {
    RetroKeyboard keyboard;
    Typed typed;
    for (const auto& [down, code, character] : GetParam().events)
        keyboard.handle(down, code, character, 0, typed.sink());
    EXPECT_EQ(typed.keys, GetParam().gives);
}

INSTANTIATE_TEST_SUITE_P(
    RetroKeyboard, FrontEndKeys,
    ::testing::Values(
        KeyCase{"Arrows", {{true, RETROK_UP, 0}, {true, RETROK_LEFT, 0}}, {"UP", "LEFT"}},
        KeyCase{"Escape", {{true, RETROK_ESCAPE, 0}}, {"ESC"}},
        KeyCase{"ACharacterWithItsKey", {{true, RETROK_y, 'y'}}, {"y"}},
        KeyCase{"TheLayoutsCharacter", {{true, RETROK_1, '!'}}, {"!"}},
        KeyCase{"AKeyThenItsTextIsOneKeystroke", {{true, RETROK_n, 0}, {true, RETROK_UNKNOWN, 'n'}}, {"n"}},
        KeyCase{"TextAlone", {{true, RETROK_UNKNOWN, '7'}}, {"7"}},
        KeyCase{"TheSystemsRepeatsAreDropped", {{true, RETROK_RIGHT, 0}, {true, RETROK_RIGHT, 0}}, {"RIGHT"}},
        KeyCase{"ShiftGivesNothing", {{true, RETROK_LSHIFT, 0}, {false, RETROK_LSHIFT, 0}}, {}},
        KeyCase{"ReleasedAndPressedAgain",
                {{true, RETROK_RIGHT, 0}, {false, RETROK_RIGHT, 0}, {true, RETROK_RIGHT, 0}},
                {"RIGHT", "RIGHT"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RetroKeyboard, ThePauseKeyAsksForAPauseAndGivesNoKeystroke) {
    RetroKeyboard keyboard;
    Typed typed;
    EXPECT_EQ(keyboard.handle(true, RETROK_PAUSE, 0, 0, typed.sink()), RetroKeyboard::Event::pause);
    EXPECT_TRUE(typed.keys.empty());
}

TEST(RetroKeyboard, AHeldKeyRepeatsUntilItIsReleased) {
    RetroKeyboard keyboard;
    Typed typed;
    keyboard.handle(true, RETROK_LEFT, 0, 0, typed.sink());
    keyboard.repeatDue(kTypematicDelayMicros + kTypematicPeriodMicros, typed.sink());
    EXPECT_EQ(typed.keys.size(), 3u);
    keyboard.handle(false, RETROK_LEFT, 0, kTypematicDelayMicros + kTypematicPeriodMicros, typed.sink());
    keyboard.repeatDue(10 * kTypematicDelayMicros, typed.sink());
    EXPECT_EQ(typed.keys.size(), 3u);
}

}  // namespace
