// From the browser's key events to the keystrokes a PC keyboard gives, by
// the window's rules: the keys without a printable character and the keypad
// by what they are, the digits 1..7 of the top row by position (digits on
// every layout), every other key by the character the layout types. The
// page's own keyboard repeat is the PC's typematic, not the browser's.
// Used within the page's host, and by the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/typematic.h"
#include "services/keyboard.h"

// KeyboardEvent's modifier state, as the page passes it on.
enum BrowserModifier : unsigned {
    kShift = 1,
    kControl = 2,
    kAlt = 4,
    kMeta = 8,
    kAltGraph = 16,
    kNumLock = 32,
};

// A key going down: KeyboardEvent.code (the key's place), .key (what the
// layout makes of it) and the modifiers held.
struct BrowserKey {
    std::string_view code;
    std::string_view key;
    unsigned modifiers = 0;
};

// The keystroke the press gives, if any.
std::optional<Keystroke> translateBrowserKey(const BrowserKey& press);

class BrowserKeyboard {
public:
    explicit BrowserKeyboard(Typematic::Sink sink) : sink_(std::move(sink)) {}

    // A keydown event; `repeat` is the browser's own repeat, which gives no
    // keystroke. True when the key is one of the game's: its default action
    // (scrolling, going back a page) must not happen.
    bool keyDown(const BrowserKey& press, bool repeat, int64_t nowMicros);
    void keyUp(std::string_view code);
    void repeatDue(int64_t nowMicros) { typematic_.repeatDue(nowMicros, sink_); }
    int64_t nextRepeatAt() const { return typematic_.nextRepeatAt(); }
    // The page lost the keyboard: no key counts as held any more.
    void releaseAll();

private:
    Typematic::Sink sink_;
    Typematic typematic_;
    std::string held_;  // the code of the key repeating
};
