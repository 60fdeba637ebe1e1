// The window's keys as the game receives them: which key events become which
// BIOS keystrokes, whatever the keyboard layout, and how a held key repeats.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hosts/sdl/key_map.h"
#include "support/keys.h"

namespace {

// One press as the window delivers it: the key event, then the text the
// layout typed for it (empty when it types none).
struct Press {
    // Names the case in failure messages.
    const char* what;
    // The key's physical position, which stays the same whatever the layout; keycode is what the
    // layout assigns to it.
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    uint16_t mod;
    const char* text;
    // Expected keystrokes, in order; empty when the press must give the game nothing.
    std::vector<Keystroke> want;
};

// The cases that share a scancode show what decides the result. Scancode 1 with no modifier gives
// '1' even when the layout typed "&", but with Shift the typed character counts, so a US layout
// gives '!' and a French one '1'. Letters follow the typed text, not the position: the Z position
// typing "y" gives 'y'. Text outside ASCII gives no keystroke.
const Press kPresses[] = {
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, "", {charKey(27)}},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, "", {charKey(13)}},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, "", {charKey(13)}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, "", {charKey(8)}},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, "", {charKey(9)}},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, "", {scanKey(15)}},
    {"up", SDL_SCANCODE_UP, SDLK_UP, 0, "", {scanKey(72)}},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, "", {scanKey(75)}},
    {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, "", {scanKey(77)}},
    {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, "", {scanKey(80)}},
    {"keypad 8, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, "", {scanKey(72)}},
    {"keypad 4, NumLock off", SDL_SCANCODE_KP_4, SDLK_KP_4, 0, "", {scanKey(75)}},
    {"keypad 6, NumLock off", SDL_SCANCODE_KP_6, SDLK_KP_6, 0, "", {scanKey(77)}},
    {"keypad 2, NumLock off", SDL_SCANCODE_KP_2, SDLK_KP_2, 0, "", {scanKey(80)}},
    {"keypad 5, NumLock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, "", {}},
    {"keypad 8, NumLock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8", {charKey('8')}},
    {"keypad 3, NumLock on", SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NUM, "3", {charKey('3')}},
    {"US 1", SDL_SCANCODE_1, SDLK_1, 0, "1", {charKey('1')}},
    {"US 7", SDL_SCANCODE_7, SDLK_7, 0, "7", {charKey('7')}},
    {"US Shift+1 types !", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "!", {charKey('!')}},
    {"French top row 1 (&) is the digit", SDL_SCANCODE_1, SDLK_AMPERSAND, 0, "&", {charKey('1')}},
    {"French top row 7 (è) is the digit", SDL_SCANCODE_7, SDLK_7, 0, "\xc3\xa8", {charKey('7')}},
    {"French Shift+1 types 1", SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_LSHIFT, "1", {charKey('1')}},
    {"French ! key", SDL_SCANCODE_SLASH, SDLK_EXCLAIM, 0, "!", {charKey('!')}},
    {"German AltGr+7 types {", SDL_SCANCODE_7, SDLK_7, KMOD_RALT, "{", {charKey('{')}},
    {"top row 8 types its character", SDL_SCANCODE_8, SDLK_8, 0, "8", {charKey('8')}},
    {"y", SDL_SCANCODE_Y, SDLK_y, 0, "y", {charKey('y')}},
    {"y on a German keyboard (the Z key)", SDL_SCANCODE_Z, SDLK_y, 0, "y", {charKey('y')}},
    {"Shift+N", SDL_SCANCODE_N, SDLK_n, KMOD_RSHIFT, "N", {charKey('N')}},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ", {charKey(' ')}},
    {"a letter outside ASCII", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, "\xc3\xb6", {}},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, "", {}},
};

SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union whose members all begin with the type, so this sets the same field as
    // the line before.
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event textEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.type = SDL_TEXTINPUT;
    // At most all but the last byte is copied, and the event was zeroed, so the text stays
    // terminated even if it is cut.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

// Feeds made-up SDL events to the keyboard and collects the keystrokes it hands to its callback.
// Times are passed in as microseconds, so no test has to wait for a real clock.
class SdlKeyboardTest : public ::testing::Test {
protected:
    // The callback writes to typed, which is constructed after feed, so it may run once events are
    // handled but not during feed's construction.
    SdlKeyboard feed{[this](Keystroke k) { typed.push_back(k); }};
    std::vector<Keystroke> typed;

    void press(const Press& p, int64_t at) {
        feed.handle(keyEvent(SDL_KEYDOWN, p.scancode, p.keycode, p.mod), at);
        // The text follows its key event with the same time, as one press; a key that types
        // nothing sends no text event at all.
        if (*p.text) feed.handle(textEvent(p.text), at);
    }
    void release(const Press& p, int64_t at) { feed.handle(keyEvent(SDL_KEYUP, p.scancode, p.keycode, p.mod), at); }
};

TEST_F(SdlKeyboardTest, EachPressGivesItsPcKeystrokeOnce) {
    for (const Press& p : kPresses) {
        typed.clear();
        press(p, 0);
        release(p, 1000);
        // A wrong count must stop the test here, because the loop below indexes want by the size
        // of typed.
        ASSERT_EQ(typed.size(), p.want.size()) << p.what;
        for (size_t i = 0; i < typed.size(); ++i) {
            EXPECT_EQ(typed[i].charCode, p.want[i].charCode) << p.what;
            EXPECT_EQ(typed[i].scanCode, p.want[i].scanCode) << p.what;
        }
    }
}

TEST_F(SdlKeyboardTest, AHeldKeyRepeatsAfterHalfASecondThenAbout11TimesASecond) {
    const Press y{"y", SDL_SCANCODE_Y, SDLK_y, 0, "y", {}};
    press(y, 1'000'000);
    ASSERT_EQ(typed.size(), 1u);
    // The first repeat is due 500'000 microseconds after the press at 1'000'000.
    EXPECT_EQ(feed.nextRepeatAt(), 1'500'000);

    // One microsecond early gives nothing; the deadline itself, in the next call, already counts
    // as due.
    feed.repeatDue(1'499'999);
    EXPECT_EQ(typed.size(), 1u);
    feed.repeatDue(1'500'000);
    EXPECT_EQ(typed.size(), 2u);
    // SDL's own repeats and their text give nothing: the host keeps the time.
    feed.handle(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_Y, SDLK_y, 0, true), 1'530'000);
    feed.handle(textEvent("y"), 1'530'000);
    EXPECT_EQ(typed.size(), 2u);
    // One second of holding after the first repeat: 10 more at 10.9 a second.
    feed.repeatDue(2'500'000);
    // That is one for the press, one for the first repeat and ten for the second that followed; a
    // single call delivers every repeat that has come due.
    EXPECT_EQ(typed.size(), 12u);
    for (const Keystroke k : typed) EXPECT_EQ(k.charCode, 'y');

    release(y, 2'510'000);
    EXPECT_EQ(feed.nextRepeatAt(), SdlKeyboard::kNoRepeat);
    // Long after the release, a further call must add nothing.
    feed.repeatDue(9'000'000);
    EXPECT_EQ(typed.size(), 12u);
}

TEST_F(SdlKeyboardTest, TheLastKeyPressedRepeatsAndShiftDoesNotInterrupt) {
    const Press left{"left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, "", {}};
    const Press digit{"3", SDL_SCANCODE_3, SDLK_3, 0, "3", {}};
    press(left, 0);
    press(digit, 100'000);  // left still held
    // Shift gives no keystroke of its own and must neither stop the digit's repeat nor restart its
    // delay.
    feed.handle(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), 200'000);
    release(left, 300'000);  // not the repeating key any more
    // The digit went down at 100'000, so its first repeat falls exactly here. Left's delay would
    // have ended at 500'000, and one restarted by Shift at 700'000, so the three keystrokes
    // checked below tell these cases apart.
    feed.repeatDue(600'000);
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_EQ(typed[0].scanCode, 75);
    EXPECT_EQ(typed[1].charCode, '3');
    EXPECT_EQ(typed[2].charCode, '3');
    // Losing the keyboard to another window ends the repeat.
    feed.releaseAll();
    // Had the digit still been repeating, more than four seconds of repeats would arrive here.
    feed.repeatDue(5'000'000);
    EXPECT_EQ(typed.size(), 3u);
}

TEST_F(SdlKeyboardTest, AStalledGameFindsNoMoreRepeatsThanTheBiosBufferHolds) {
    const Press right{"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, "", {}};
    press(right, 0);
    // A whole minute passes without a call. At about 10.9 a second that makes over six hundred
    // repeats, yet 15 are delivered, on top of the keystroke from the press itself.
    feed.repeatDue(60'000'000);
    EXPECT_EQ(typed.size(), 1u + 15u);
    // And the repeat carries on from then, not from before the stall.
    EXPECT_EQ(feed.nextRepeatAt(), 60'000'000 + kTypematicPeriodMicros);
}

}  // namespace
