/*
 * Turns SDL's key and text events into keystrokes for sink_. A press that translateKeyDown() can
 * name is sent at once; otherwise the text event that follows supplies the character.
 * dropNextText_ and awaitingText_ carry that decision from the press to the text, so events must
 * be handled in the order SDL gives them. SDL's own repeats are discarded, as typematic_ does the
 * repeating.
 */
#include "hosts/sdl/key_map.h"

#include "hosts/common/pc_keys.h"
#include "services/keyboard_state.h"

namespace {

// Any of these held makes the top-row key something else than its digit
// (Shift+1 is "!" on a US keyboard, AltGr+7 is "{" on a German one).
constexpr uint16_t kChangingMods = KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI | KMOD_MODE;

}  // namespace

bool isTypedCharacter(unsigned char c) { return c >= 32 && c <= 126; }

// The range test relies on SDL numbering the left and right Ctrl, Shift, Alt and GUI keys in one
// run.
bool isModifierKey(SDL_Scancode s) {
    return (s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI) || s == SDL_SCANCODE_MODE ||
           s == SDL_SCANCODE_CAPSLOCK || s == SDL_SCANCODE_NUMLOCKCLEAR || s == SDL_SCANCODE_SCROLLLOCK;
}

PressedKey translateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod) {
    static_assert(SDL_SCANCODE_KP_PERIOD - SDL_SCANCODE_KP_1 + 1 == kKeypadKeys);
    // SDL numbers the keypad 1 to 9, then 0, then the period, so the index passed is 0 for 1, 9
    // for 0 and 10 for the period.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD)
        return {keypadKeystroke(scancode - SDL_SCANCODE_KP_1, mod & KMOD_NUM), true};
    // Goes by the key's position, so an unshifted top-row key gives its digit even on a French
    // layout, where it types "&" or the like. The flag true makes keyDown() drop the text event,
    // which would type a second character.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_7 && !(mod & kChangingMods))
        return {character(static_cast<char>('1' + (scancode - SDL_SCANCODE_1))), true};

    switch (keycode) {
        case SDLK_ESCAPE:
            return {character(kKeyEsc), false};
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return {character('\r'), false};
        case SDLK_BACKSPACE:
            return {character('\b'), false};
        case SDLK_TAB:
            return {(mod & KMOD_SHIFT) ? extended(kScanShiftTab) : character('\t'), false};
        case SDLK_UP:
            return {extended(kScanUp), false};
        case SDLK_LEFT:
            return {extended(kScanLeft), false};
        case SDLK_RIGHT:
            return {extended(kScanRight), false};
        case SDLK_DOWN:
            return {extended(kScanDown), false};
        default:
            return {};
    }
}

void SdlKeyboard::handle(const SDL_Event& event, int64_t nowMicros) {
    switch (event.type) {
        case SDL_KEYDOWN:
            keyDown(event.key, nowMicros);
            break;
        case SDL_KEYUP:
            keyUp(event.key);
            break;
        case SDL_TEXTINPUT:
            text(event.text.text);
            break;
        default:
            break;
    }
}

void SdlKeyboard::keyDown(const SDL_KeyboardEvent& key, int64_t nowMicros) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (key.repeat) {
        // The text of SDL's repeat must not be typed either.
        dropNextText_ = true;
        return;
    }
    // Leaves held_ and the repeat alone, so pressing Shift does not interrupt a key being held.
    if (isModifierKey(scancode)) return;

    const PressedKey pressed = translateKeyDown(scancode, key.keysym.sym, key.keysym.mod);
    // Also clears a drop left over from an earlier press that no text event followed.
    dropNextText_ = pressed.ownsText;
    held_ = scancode;
    typematic_.pressed(nowMicros);
    if (pressed.keystroke) {
        typematic_.learn(*pressed.keystroke);
        awaitingText_ = false;
        sink_(*pressed.keystroke);
    } else {
        // The keystroke to repeat is not known yet; text() teaches it to typematic_ when the
        // character arrives.
        awaitingText_ = !pressed.ownsText;
    }
}

void SdlKeyboard::keyUp(const SDL_KeyboardEvent& key) {
    // A text event belongs to the press just before it, never to a release.
    dropNextText_ = false;
    // With A held, then B, releasing A leaves B repeating, because held_ is the last key pressed.
    if (key.keysym.scancode == held_) {
        held_ = SDL_SCANCODE_UNKNOWN;
        typematic_.stop();
        awaitingText_ = false;
    }
}

void SdlKeyboard::text(const char* utf8) {
    if (dropNextText_) {
        dropNextText_ = false;
        awaitingText_ = false;
        return;
    }
    int typed = 0;
    Keystroke last{};
    // Going byte by byte is enough: in UTF-8 each byte of a character outside ASCII is 0x80 or
    // more, so such a character is skipped whole.
    for (const char* p = utf8; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) continue;  // no character outside ASCII reaches the game
        if (!isTypedCharacter(c)) continue;
        last = character(static_cast<char>(c));
        sink_(last);
        ++typed;
    }
    // The held key repeats its character when it typed exactly one.
    if (awaitingText_ && typed == 1) typematic_.learn(last);
    awaitingText_ = false;
}

// With held_ unknown, a late release of the former key no longer matches in keyUp().
void SdlKeyboard::releaseAll() {
    held_ = SDL_SCANCODE_UNKNOWN;
    typematic_.stop();
    awaitingText_ = dropNextText_ = false;
}
