// The RetroPad as keystrokes: which button gives which key of the PC, with
// the few that depend on what the player is doing (the floors while riding).
// Whatever the pad does enters the keyboard buffer as the keys it stands
// for, so recordings, replays and traces do not depend on it. Called by the
// core's entry once a frame, with the buttons the front end reports held.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/host/typematic.h"
#include "platform/keyboard.h"

// What the buttons need to know of the game.
struct PadContext {
    bool riding = false;  // the player is in a car
    int floorNumber = 0;  // the player's floor, 1 bottom .. 7 top
};

// The RetroPad's buttons as the front end numbers them (libretro's
// RETRO_DEVICE_ID_JOYPAD_*), one bit each in a held mask.
enum PadButton : int {
    padB = 0,
    padY = 1,
    padSelect = 2,
    padStart = 3,
    padUp = 4,
    padDown = 5,
    padLeft = 6,
    padRight = 7,
    padA = 8,
    padX = 9,
    padL = 10,
    padR = 11,
    padL2 = 12,
    padR2 = 13,
    padButtonCount = 14
};

class RetroPad {
public:
    // Select must be pressed twice within this long to give ESC, which gives
    // the game up: one slip of a thumb does not.
    static constexpr int64_t kEscapeWindowMicros = 1'000'000;

    // The buttons held now (bit n for PadButton n) at `nowMicros` of the
    // front end's frames: the keystrokes of the buttons that went down, and
    // the repeats of a held direction, as a held key repeats.
    void update(uint32_t held, const PadContext& context, int64_t nowMicros, const Typematic::Sink& sink);

private:
    uint32_t held_ = 0;
    Typematic typematic_;
    int repeating_ = -1;  // the button whose keystroke repeats
    int64_t selectAt_ = INT64_MIN / 2;
};
