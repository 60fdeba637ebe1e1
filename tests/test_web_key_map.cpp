// The page's keys as the game receives them: the same keystrokes as the
// window gives for the same keys, from what the browser says of a key event
// (its place, what the layout makes of it, the modifiers), and the PC's
// typematic instead of the browser's repeat.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "hosts/web/web_key_map.h"
#include "support/keys.h"

namespace {

// In each key the braces hold the place, what the layout makes of it, then the modifiers, left out
// where none matters. An empty `want` means the key must give the game nothing, which is a result
// to check like the others.
struct Press {
    const char* what;
    BrowserKey key;
    std::optional<Keystroke> want;
};

// Neighbouring rows differ in one input to show which one decides. Place Digit1 with "&" and no
// modifier gives '1', yet with Shift and "!" it gives '!', so the place wins only for the bare
// key. Numpad8 gives scan code 72 or '8' by what the layout reports.
const Press kPresses[] = {
    {"Esc", {"Escape", "Escape"}, charKey(27)},
    {"Enter", {"Enter", "Enter"}, charKey(13)},
    {"keypad Enter", {"NumpadEnter", "Enter", kNumLock}, charKey(13)},
    {"Backspace", {"Backspace", "Backspace"}, charKey(8)},
    {"Tab", {"Tab", "Tab"}, charKey(9)},
    {"Shift+Tab", {"Tab", "Tab", kShift}, scanKey(15)},
    {"up", {"ArrowUp", "ArrowUp"}, scanKey(72)},
    {"left", {"ArrowLeft", "ArrowLeft"}, scanKey(75)},
    {"right", {"ArrowRight", "ArrowRight"}, scanKey(77)},
    {"down", {"ArrowDown", "ArrowDown"}, scanKey(80)},
    {"keypad 8, NumLock off", {"Numpad8", "ArrowUp"}, scanKey(72)},
    {"keypad 4, NumLock off", {"Numpad4", "ArrowLeft"}, scanKey(75)},
    {"keypad 6, NumLock off", {"Numpad6", "ArrowRight"}, scanKey(77)},
    {"keypad 2, NumLock off", {"Numpad2", "ArrowDown"}, scanKey(80)},
    {"keypad 5, NumLock off", {"Numpad5", "Clear"}, std::nullopt},
    {"keypad 8, NumLock on", {"Numpad8", "8", kNumLock}, charKey('8')},
    {"keypad 3, NumLock on", {"Numpad3", "3", kNumLock}, charKey('3')},
    {"US 1", {"Digit1", "1"}, charKey('1')},
    {"US 7", {"Digit7", "7"}, charKey('7')},
    {"US Shift+1 types !", {"Digit1", "!", kShift}, charKey('!')},
    {"French top row 1 (&) is the digit", {"Digit1", "&"}, charKey('1')},
    {"French top row 7 (è) is the digit", {"Digit7", "\xc3\xa8"}, charKey('7')},
    {"French Shift+1 types 1", {"Digit1", "1", kShift}, charKey('1')},
    {"French ! key", {"Slash", "!"}, charKey('!')},
    {"German AltGr+7 types {", {"Digit7", "{", kAltGraph}, charKey('{')},
    {"top row 8 types its character", {"Digit8", "8"}, charKey('8')},
    {"y", {"KeyY", "y"}, charKey('y')},
    {"y on a German keyboard (the Z key)", {"KeyZ", "y"}, charKey('y')},
    {"Shift+N", {"KeyN", "N", kShift}, charKey('N')},
    {"n", {"KeyN", "n"}, charKey('n')},
    {"space", {"Space", " "}, charKey(' ')},
    {"a letter outside ASCII", {"Semicolon", "\xc3\xb6"}, std::nullopt},
    {"a dead key", {"BracketLeft", "Dead"}, std::nullopt},
    {"F1", {"F1", "F1"}, std::nullopt},
    {"Ctrl+R reloads the page, not the game's r", {"KeyR", "r", kControl}, std::nullopt},
    {"Shift alone", {"ShiftLeft", "Shift", kShift}, std::nullopt},
};

TEST(BrowserKeys, EachKeyGivesTheWindowsKeystroke) {
    for (const Press& p : kPresses) {
        const std::optional<Keystroke> got = translateBrowserKey(p.key);
        // Presence is compared first, and a mismatch leaves the test at once: the lines below look
        // only at `got` before they read through `p.want`.
        ASSERT_EQ(got.has_value(), p.want.has_value()) << p.what;
        if (!got) continue;
        EXPECT_EQ(got->charCode, p.want->charCode) << p.what;
        EXPECT_EQ(got->scanCode, p.want->scanCode) << p.what;
    }
}

// GoogleTest builds a new fixture for each test, so no held key or typed keystroke carries over
// from one to the next.
class BrowserKeyboardTest : public ::testing::Test {
protected:
    // First presses and repeats both arrive through this callback, so `typed` holds them in the
    // order given.
    BrowserKeyboard keyboard{[this](Keystroke k) { typed.push_back(k); }};
    std::vector<Keystroke> typed;
};

TEST_F(BrowserKeyboardTest, TheGamesKeysKeepTheirDefaultActionFromThePage) {
    struct Case {
        BrowserKey key;
        bool gameKey;
    };
    const Case cases[] = {
        {{"ArrowDown", "ArrowDown"}, true},  // would scroll
        {{"Space", " "}, true},              // would scroll
        {{"Digit1", "!", kShift}, true},
        {{"KeyR", "r", kControl}, false},  // the browser's reload
        {{"F5", "F5"}, false},
    };
    for (const Case& c : cases) {
        // The result says whether the key is the game's, apart from whether this call typed
        // anything.
        EXPECT_EQ(keyboard.keyDown(c.key, false, 0), c.gameKey) << c.key.code;
        // The browser's repeats are the game's keys too, but type nothing.
        const size_t before = typed.size();
        EXPECT_EQ(keyboard.keyDown(c.key, true, 1000), c.gameKey) << c.key.code;
        EXPECT_EQ(typed.size(), before) << c.key.code;
        // Released so that the next case starts with no key held.
        keyboard.keyUp(c.key.code);
    }
}

TEST_F(BrowserKeyboardTest, AHeldKeyRepeatsAtThePcsPaceUntilReleased) {
    keyboard.keyDown({"ArrowLeft", "ArrowLeft"}, false, 1'000'000);
    ASSERT_EQ(typed.size(), 1u);
    // The delay counts from the press's own time stamp.
    EXPECT_EQ(keyboard.nextRepeatAt(), 1'000'000 + kTypematicDelayMicros);
    // Shift goes down meanwhile: the arrow still repeats.
    keyboard.keyDown({"ShiftLeft", "Shift", kShift}, false, 1'200'000);
    // One late call gives every repeat that has fallen due. Ten gaps of about 92 ms take some 917
    // ms after the first repeat, and an eleventh would take about 1,009 ms. With the press that
    // makes 1 + 1 + 10 = 12.
    keyboard.repeatDue(2'500'000);  // the first repeat, then 10 at 10.9 a second
    EXPECT_EQ(typed.size(), 12u);
    for (const Keystroke k : typed) EXPECT_EQ(k.scanCode, kScanLeft);

    keyboard.keyUp("ShiftLeft");  // not the repeating key
    EXPECT_NE(keyboard.nextRepeatAt(), Typematic::kNoRepeat);
    keyboard.keyUp("ArrowLeft");
    EXPECT_EQ(keyboard.nextRepeatAt(), Typematic::kNoRepeat);
    // Long past any due time, yet the count stays at 12.
    keyboard.repeatDue(9'000'000);
    EXPECT_EQ(typed.size(), 12u);
}

TEST_F(BrowserKeyboardTest, TheLastKeyPressedRepeatsAndLosingTheKeyboardEndsIt) {
    keyboard.keyDown({"ArrowLeft", "ArrowLeft"}, false, 0);
    // The newer key takes over the repeat, with a delay of its own from 100,000.
    keyboard.keyDown({"Digit3", "3"}, false, 100'000);  // left still held
    keyboard.keyUp("ArrowLeft");
    // Half a second after the 3 went down exactly one repeat is due: left, 3, 3.
    keyboard.repeatDue(600'000);
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_EQ(typed[1].charCode, '3');
    EXPECT_EQ(typed[2].charCode, '3');
    // The 3 has had no keyUp, so this call alone must end its repeat.
    keyboard.releaseAll();
    keyboard.repeatDue(5'000'000);
    EXPECT_EQ(typed.size(), 3u);
    // A key that gives nothing stops the one before from repeating.
    keyboard.keyDown({"ArrowUp", "ArrowUp"}, false, 6'000'000);
    // Unlike Shift in the test above, F1 takes the repeat away though it types nothing. Only the
    // arrow's first press is added, from three to four.
    keyboard.keyDown({"F1", "F1"}, false, 6'100'000);
    keyboard.repeatDue(8'000'000);
    EXPECT_EQ(typed.size(), 4u);
}

}  // namespace
