// The RetroPad as a gamepad: the buttons the front end reports held each
// frame become the presses and releases of a pad's buttons by their place,
// so that a button means here what it means on a pad in the window and the
// page (the shared table, hosts/common/controls.h). Plain data, kept in the
// core's save states. Called by the core's session once a frame.
#pragma once

#include <cstdint>

#include "hosts/common/controls.h"

class RetroPad {
public:
    // The buttons the front end is asked about: libretro's
    // RETRO_DEVICE_ID_JOYPAD_* below this, bit n of the held mask for id n.
    static constexpr unsigned kButtonIds = 10;

    // The buttons held now, at `nowMicros` of the front end's frames.
    void update(uint32_t held, int64_t nowMicros, PadFeed& pads);
    // Whether the buttons held are buttons there are (a state read back).
    bool plausible() const { return held_ < (1u << kButtonIds); }

private:
    uint32_t held_ = 0;
};
