// The RetroPad and the front end's keyboard as the keystrokes they give.
#include <gtest/gtest.h>
#include <libretro.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/libretro/retro_keyboard.h"
#include "hosts/libretro/retropad.h"
#include "programs/session/key_names.h"
#include "services/controls_state.h"

namespace {

// Keystrokes written as the input scripts name them.
std::string named(Keystroke k) { return scriptNameOf(k).value_or("?"); }

// The sink keeps a pointer to this Typed, so the Typed has to stay where it is for as long as
// anything may still type into it.
struct Typed {
    std::vector<std::string> keys;
    Typematic::Sink sink() {
        return [this](Keystroke k) { keys.push_back(named(k)); };
    }
};

// A RetroPad played into the shared controls, as the core's session plays it.
struct Played {
    // The order of these members matters: feed is built from typed and counts into pauses, and
    // pads is built from feed, so each must be declared before what uses it. The callbacks hold
    // this object's address, so a Played is used in place and not copied.
    Typed typed;
    int pauses = 0;
    ControlFeed feed{{typed.sink(), [this] { ++pauses; }, nullptr}};
    PadFeed pads{feed};
    RetroPad pad;

    // Plays one frame at a time given in microseconds. The buttons go in before due() runs, so one
    // let go at this very time is already up when the repeats are worked out.
    void frame(uint32_t held, int64_t now) {
        pad.update(held, now, pads);
        feed.due(now);
    }
};

// One button pressed once in one context. The button is a bit number, which the test shifts into a
// mask, and an empty list means that the press types nothing.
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
    // The context is shared by the whole program, not held by Played, so it is set before the
    // first frame and put back at the end. The checks between are EXPECTs, which let a failed test
    // go on to the reset.
    tellControls(c.context);
    Played played;
    played.frame(1u << c.button, 0);
    // Let go after 20 ms, before a repeat comes due, so a press gives one keystroke at most.
    played.frame(0, 20'000);
    EXPECT_EQ(played.typed.keys, c.gives);
    tellControls({});
}

// The second value is the floor the car is at: from 3, up types 4 and down types 2.
const ControlsContext kScreen{Asked::anyKey}, kWalking{Asked::play}, kAnswer{Asked::answer},
    kRidingAt3{Asked::riding, 3};
// Floors run from 1 to 7. The 4 comes about in two ways: up gives 3 + 1, and A gives the middle
// floor wherever the car is. The names become parts of test names, so they must be unique and hold
// only letters, digits and underscores.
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
    // The second press comes 0.9 s after the first, near enough to make a pair, and ESC is typed
    // as it goes down.
    played.frame(select, 900'000);
    EXPECT_EQ(played.typed.keys, std::vector<std::string>{"ESC"});
    played.frame(0, 1'000'000);
    // This press is 2.1 s after the last one and the next is 2 s after this, so neither finds a
    // partner and the list still holds the one ESC.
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
    // No release is played, so the pause has to come from the press itself.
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
    // One late frame gives both repeats that came due since the last: one at the delay and one a
    // period later, which with the press makes three.
    played.frame(left, kTypematicDelayMicros + kTypematicPeriodMicros);
    EXPECT_EQ(played.typed.keys.size(), 3u);
    // The release is seen at twice the delay, and no repeats are made up for the time since the
    // frame before.
    played.frame(0, 2 * kTypematicDelayMicros);
    played.frame(0, 10 * kTypematicDelayMicros);
    EXPECT_EQ(played.typed.keys, (std::vector<std::string>{"LEFT", "LEFT", "LEFT"}));
    tellControls({});
}

// The keys held at each frame, by RETROK_* code, and what they type.
struct KeyCase {
    const char* name;
    // Each inner list is the whole set of keys down at that frame, not the changes, so a key
    // missing from the next list has been released.
    std::vector<std::vector<unsigned>> frames;
    std::vector<std::string> gives;
};

struct Polled {
    RetroKeyboard keyboard;
    Typed typed;
    int pauses = 0;
    // With the time left at 0 for each frame no repeat can come due, so what is typed comes from
    // keys going down.
    void frame(const std::vector<unsigned>& held, int64_t now = 0) {
        const auto isHeld = [&](unsigned code) { return std::find(held.begin(), held.end(), code) != held.end(); };
        if (keyboard.poll(isHeld, now, typed.sink()) == RetroKeyboard::Event::pause) ++pauses;
    }
};

class FrontEndKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FrontEndKeys, GiveTheirKeystroke) {
    Polled p;
    for (const auto& held : GetParam().frames) p.frame(held);
    EXPECT_EQ(p.typed.keys, GetParam().gives);
}

// In the arrows' case UP stays down in the second frame and only LEFT is new, so UP is typed once.
// Shift counts even when it goes down in the same frame as the letter.
INSTANTIATE_TEST_SUITE_P(
    RetroKeyboard, FrontEndKeys,
    ::testing::Values(KeyCase{"Arrows", {{RETROK_UP}, {RETROK_UP, RETROK_LEFT}}, {"UP", "LEFT"}},
                      KeyCase{"Escape", {{RETROK_ESCAPE}}, {"ESC"}}, KeyCase{"ALetter", {{RETROK_y}}, {"y"}},
                      KeyCase{"ShiftMakesACapital", {{RETROK_LSHIFT, RETROK_y}}, {"Y"}},
                      KeyCase{"ShiftAndOneIsTheExclamationMark", {{RETROK_RSHIFT}, {RETROK_RSHIFT, RETROK_1}}, {"!"}},
                      KeyCase{"TheKeypadsDigits", {{RETROK_KP7}}, {"7"}},
                      KeyCase{"SpaceAndEnter", {{RETROK_SPACE}, {}, {RETROK_RETURN}}, {"SPACE", "ENTER"}},
                      KeyCase{"AKeyHeldIsOneKeystroke", {{RETROK_RIGHT}, {RETROK_RIGHT}, {RETROK_RIGHT}}, {"RIGHT"}},
                      KeyCase{"ShiftGivesNothing", {{RETROK_LSHIFT}, {}}, {}},
                      KeyCase{"ReleasedAndPressedAgain", {{RETROK_RIGHT}, {}, {RETROK_RIGHT}}, {"RIGHT", "RIGHT"}},
                      KeyCase{"AKeyNoGameKnowsGivesNothing", {{RETROK_F1, RETROK_LSUPER}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RetroKeyboard, ThePauseKeyAsksForAPauseAndGivesNoKeystroke) {
    Polled p;
    p.frame({RETROK_PAUSE});
    p.frame({RETROK_PAUSE});
    EXPECT_EQ(p.pauses, 1) << "once as it goes down";
    EXPECT_TRUE(p.typed.keys.empty());
}

TEST(RetroKeyboard, AHeldKeyRepeatsUntilItIsReleased) {
    Polled p;
    p.frame({RETROK_LEFT}, 0);
    p.frame({RETROK_LEFT}, kTypematicDelayMicros + kTypematicPeriodMicros);
    EXPECT_EQ(p.typed.keys.size(), 3u);
    // The release falls just when the next repeat would be due, and it wins: the count stays at
    // three.
    p.frame({}, kTypematicDelayMicros + 2 * kTypematicPeriodMicros);
    p.frame({}, 10 * kTypematicDelayMicros);
    EXPECT_EQ(p.typed.keys.size(), 3u);
}

// The key pressed last repeats; one let go that is not it leaves it repeating.
TEST(RetroKeyboard, TheKeyPressedLastRepeats) {
    Polled p;
    p.frame({RETROK_LEFT}, 0);
    p.frame({RETROK_LEFT, RETROK_UP}, 1000);
    p.frame({RETROK_UP}, 2000);
    // UP went down at 1000, so its first repeat was due 1 ms before this frame, and the next is
    // still to come: one more UP.
    p.frame({RETROK_UP}, 2000 + kTypematicDelayMicros);
    EXPECT_EQ(p.typed.keys, (std::vector<std::string>{"LEFT", "UP", "UP"}));
}

}  // namespace
