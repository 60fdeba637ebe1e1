#include "hosts/web/web_key_map.h"

#include "hosts/common/pc_keys.h"

namespace {

// The keypad's keys by their codes, in the keypad's order.
constexpr std::string_view kKeypadCodes[kKeypadKeys] = {"Numpad1", "Numpad2", "Numpad3",      "Numpad4",
                                                        "Numpad5", "Numpad6", "Numpad7",      "Numpad8",
                                                        "Numpad9", "Numpad0", "NumpadDecimal"};

// The keys without a character, by what the layout calls them.
struct NamedKey {
    std::string_view key;
    Keystroke keystroke;
};
constexpr NamedKey kNamed[] = {
    {"Escape", character(kKeyEsc)},     {"Enter", character('\r')},         {"Backspace", character('\b')},
    {"ArrowUp", extended(kScanUp)},     {"ArrowLeft", extended(kScanLeft)}, {"ArrowRight", extended(kScanRight)},
    {"ArrowDown", extended(kScanDown)},
};

// Any of these held makes the top-row key something else than its digit
// (Shift+1 is "!" on a US keyboard, AltGr+7 is "{" on a German one).
constexpr unsigned kChangingModifiers = kShift | kControl | kAlt | kMeta | kAltGraph;

// Keys that change other keys and do not replace the one repeating.
constexpr std::string_view kModifierKeys[] = {"Shift",    "Control", "Alt",        "AltGraph", "Meta",
                                              "CapsLock", "NumLock", "ScrollLock", "OS"};

constexpr std::string_view kTopRowDigits[] = {"Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7"};

}  // namespace

std::optional<Keystroke> translateBrowserKey(const BrowserKey& press) {
    for (int i = 0; i < kKeypadKeys; ++i)
        if (press.code == kKeypadCodes[i]) return keypadKeystroke(i, press.modifiers & kNumLock);
    for (int i = 0; i < 7; ++i)
        if (press.code == kTopRowDigits[i] && !(press.modifiers & kChangingModifiers))
            return character(static_cast<char>('1' + i));
    if (press.key == "Tab") return (press.modifiers & kShift) ? extended(kScanShiftTab) : character('\t');
    for (const NamedKey& k : kNamed)
        if (k.key == press.key) return k.keystroke;
    // A shortcut of the browser or the desktop types nothing.
    if (press.modifiers & (kControl | kMeta)) return std::nullopt;
    // A typed character: printable ASCII only reaches the game.
    if (press.key.size() == 1 && press.key[0] >= 32 && press.key[0] <= 126) return character(press.key[0]);
    return std::nullopt;
}

bool BrowserKeyboard::keyDown(const BrowserKey& press, bool repeat, int64_t nowMicros) {
    const std::optional<Keystroke> keystroke = translateBrowserKey(press);
    if (repeat) return keystroke.has_value();
    for (std::string_view modifier : kModifierKeys)
        if (press.key == modifier) return false;
    held_ = press.code;
    typematic_.pressed(nowMicros);
    if (!keystroke) return false;
    typematic_.learn(*keystroke);
    sink_(*keystroke);
    return true;
}

void BrowserKeyboard::keyUp(std::string_view code) {
    if (code != held_) return;
    held_.clear();
    typematic_.stop();
}

void BrowserKeyboard::releaseAll() {
    held_.clear();
    typematic_.stop();
}
