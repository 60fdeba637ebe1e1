// From the window's key events to the keystrokes a PC keyboard gives: the
// BIOS codes, the typed characters, and the typematic repeat of a held key.
// No window is needed; the SDL host feeds its events through here.
// Used within the window host, and by the tests.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "hosts/common/typematic.h"
#include "services/keyboard.h"

// What a key press gives before any text event.
struct PressedKey {
    std::optional<Keystroke> keystroke;  // a keystroke of its own (ESC, Enter, arrows, digits...)
    bool ownsText = false;               // the text event the press also produces is not typed again
};

// Which keys give their keystroke from the press itself: those without a
// printable character, the keypad, and the digits 1..7 of the top row,
// taken by position so that they are digits on every layout. All other
// characters come from the text the layout typed.
PressedKey translateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod);
// The text event's characters that the game can receive: printable ASCII.
bool isTypedCharacter(unsigned char c);
// Keys that change other keys and do not replace the one repeating.
bool isModifierKey(SDL_Scancode scancode);

class SdlKeyboard {
public:
    using Sink = Typematic::Sink;
    static constexpr int64_t kNoRepeat = Typematic::kNoRepeat;

    explicit SdlKeyboard(Sink sink) : sink_(std::move(sink)) {}

    // SDL_KEYDOWN, SDL_KEYUP and SDL_TEXTINPUT; other events are ignored.
    // SDL's own repeats are dropped: the typematic below makes them.
    void handle(const SDL_Event& event, int64_t nowMicros);
    // Gives the repeats of the held key that are due by now.
    void repeatDue(int64_t nowMicros) { typematic_.repeatDue(nowMicros, sink_); }
    // When the next repeat falls due, or kNoRepeat.
    int64_t nextRepeatAt() const { return typematic_.nextRepeatAt(); }
    // The window lost the keyboard: no key counts as held any more.
    void releaseAll();

private:
    void keyDown(const SDL_KeyboardEvent& key, int64_t nowMicros);
    void keyUp(const SDL_KeyboardEvent& key);
    void text(const char* utf8);

    Sink sink_;
    // The last key pressed repeats while it is held, as on a PC.
    SDL_Scancode held_ = SDL_SCANCODE_UNKNOWN;
    Typematic typematic_;
    bool awaitingText_ = false;  // the held key's keystroke comes with the next text event
    bool dropNextText_ = false;  // the press just handled already gave its keystroke
};
