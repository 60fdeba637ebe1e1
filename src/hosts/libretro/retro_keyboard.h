// The front end's keyboard (libretro's keyboard callback) as the keystrokes
// of a PC keyboard: the BIOS codes of the keys without a character, the
// characters typed, and the typematic repeat of the key held, in place of
// the system's own. Called by the core's entry, from the front end's
// keyboard callback and once a frame.
#pragma once

#include <cstdint>

#include "hosts/common/typematic.h"
#include "services/keyboard.h"

class RetroKeyboard {
public:
    // What an event asks of the host beyond its keystrokes.
    enum class Event { none, pause };

    // One call of the keyboard callback, at `nowMicros` of the front end's frames.
    Event handle(bool down, unsigned keycode, uint32_t character, int64_t nowMicros, const Typematic::Sink& sink);
    void repeatDue(int64_t nowMicros, const Typematic::Sink& sink) { typematic_.repeatDue(nowMicros, sink); }
    // The front end no longer tells of keys (the core is put away): none is held.
    void releaseAll() {
        typematic_.stop();
        held_ = 0;
    }

private:
    Typematic typematic_;
    unsigned held_ = 0;        // the key whose keystroke repeats
    uint32_t typedAlone_ = 0;  // the character a press gave without its text; its text event is not typed again
};
