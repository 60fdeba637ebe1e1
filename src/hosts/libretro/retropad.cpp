#include "hosts/libretro/retropad.h"

#include <libretro.h>

namespace {

// The RetroPad's face buttons are named as a Nintendo pad's: its B is the
// bottom one, where an Xbox pad has A.
struct Place {
    unsigned id;
    PadButton button;
};
constexpr Place kPlaces[] = {
    {RETRO_DEVICE_ID_JOYPAD_B, PadButton::south},     {RETRO_DEVICE_ID_JOYPAD_A, PadButton::east},
    {RETRO_DEVICE_ID_JOYPAD_Y, PadButton::west},      {RETRO_DEVICE_ID_JOYPAD_X, PadButton::north},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, PadButton::back}, {RETRO_DEVICE_ID_JOYPAD_START, PadButton::start},
    {RETRO_DEVICE_ID_JOYPAD_UP, PadButton::up},       {RETRO_DEVICE_ID_JOYPAD_DOWN, PadButton::down},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, PadButton::left},   {RETRO_DEVICE_ID_JOYPAD_RIGHT, PadButton::right},
};
static_assert(RETRO_DEVICE_ID_JOYPAD_X < RetroPad::kButtonIds);

}  // namespace

void RetroPad::update(uint32_t held, int64_t nowMicros, PadFeed& pads) {
    const uint32_t changed = held ^ held_;
    held_ = held;
    for (const Place& p : kPlaces)
        if (changed & (1u << p.id)) pads.button(0, p.button, (held & (1u << p.id)) != 0, nowMicros);
}
