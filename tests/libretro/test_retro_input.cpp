// The RetroPad and the front end's keyboard as the keystrokes they give.
#include <gtest/gtest.h>
#include <libretro.h>

#include <string>
#include <vector>

#include "platform/host/libretro/retro_keyboard.h"
#include "platform/host/libretro/retropad.h"

namespace {

std::string named(Keystroke k) {
    switch (k.scanCode) {
        case kScanUp:
            return "UP";
        case kScanDown:
            return "DOWN";
        case kScanLeft:
            return "LEFT";
        case kScanRight:
            return "RIGHT";
        default:
            break;
    }
    if (k.charCode == kKeyEsc) return "ESC";
    return std::string(1, static_cast<char>(k.charCode));
}

struct Typed {
    std::vector<std::string> keys;
    Typematic::Sink sink() {
        return [this](Keystroke k) { keys.push_back(named(k)); };
    }
};

struct PadCase {
    const char* name;
    PadButton button;
    PadContext context;
    std::vector<std::string> gives;
};

class PadButtons : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadButtons, GiveTheirKeystroke) {
    const PadCase& c = GetParam();
    RetroPad pad;
    Typed typed;
    pad.update(1u << c.button, c.context, 0, typed.sink());
    pad.update(0, c.context, 20'000, typed.sink());
    EXPECT_EQ(typed.keys, c.gives);
}

const PadContext kWalking{}, kRidingAt3{.riding = true, .floorNumber = 3};
INSTANTIATE_TEST_SUITE_P(
    RetroPad, PadButtons,
    ::testing::Values(PadCase{"UpWalking", padUp, kWalking, {"UP"}},
                      PadCase{"DownWalking", padDown, kWalking, {"DOWN"}}, PadCase{"Left", padLeft, kWalking, {"LEFT"}},
                      PadCase{"Right", padRight, kWalking, {"RIGHT"}}, PadCase{"AIsYes", padA, kWalking, {"y"}},
                      PadCase{"BIsNo", padB, kWalking, {"n"}}, PadCase{"XIsTheCredits", padX, kWalking, {"!"}},
                      PadCase{"YGoesOn", padY, kWalking, {" "}}, PadCase{"StartGoesOn", padStart, kWalking, {" "}},
                      PadCase{"LWalkingIsNothing", padL, kWalking, {}},
                      PadCase{"UpInACarIsTheFloorAbove", padUp, kRidingAt3, {"4"}},
                      PadCase{"DownInACarIsTheFloorBelow", padDown, kRidingAt3, {"2"}},
                      PadCase{"LInACarIsTheBottom", padL, kRidingAt3, {"1"}},
                      PadCase{"RInACarIsTheTop", padR, kRidingAt3, {"7"}},
                      PadCase{"NoFloorAboveTheTop", padUp, {.riding = true, .floorNumber = 7}, {}},
                      PadCase{"NoFloorBelowTheBottom", padDown, {.riding = true, .floorNumber = 1}, {}},
                      PadCase{"LeftInACarStepsOut", padLeft, kRidingAt3, {"LEFT"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RetroPad, SelectGivesEscOnlyWhenPressedTwiceWithinASecond) {
    RetroPad pad;
    Typed typed;
    const uint32_t select = 1u << padSelect;
    pad.update(select, kWalking, 0, typed.sink());
    pad.update(0, kWalking, 100'000, typed.sink());
    EXPECT_TRUE(typed.keys.empty()) << "one press is a slip";
    pad.update(select, kWalking, 900'000, typed.sink());
    EXPECT_EQ(typed.keys, std::vector<std::string>{"ESC"});
    pad.update(0, kWalking, 1'000'000, typed.sink());
    pad.update(select, kWalking, 3'000'000, typed.sink());
    pad.update(0, kWalking, 3'100'000, typed.sink());
    pad.update(select, kWalking, 4'500'000, typed.sink());
    EXPECT_EQ(typed.keys, std::vector<std::string>{"ESC"}) << "presses 1.5 s apart";
}

TEST(RetroPad, AHeldDirectionRepeatsAsAHeldKeyAndAFloorDoesNot) {
    RetroPad pad;
    Typed typed;
    const uint32_t left = 1u << padLeft;
    pad.update(left, kWalking, 0, typed.sink());
    pad.update(left, kWalking, kTypematicDelayMicros - 1, typed.sink());
    EXPECT_EQ(typed.keys.size(), 1u);
    pad.update(left, kWalking, kTypematicDelayMicros + kTypematicPeriodMicros, typed.sink());
    EXPECT_EQ(typed.keys.size(), 3u);
    pad.update(0, kWalking, 2 * kTypematicDelayMicros, typed.sink());
    pad.update(1u << padUp, kRidingAt3, 3 * kTypematicDelayMicros, typed.sink());
    pad.update(1u << padUp, kRidingAt3, 10 * kTypematicDelayMicros, typed.sink());
    EXPECT_EQ(typed.keys, (std::vector<std::string>{"LEFT", "LEFT", "LEFT", "4"}));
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
