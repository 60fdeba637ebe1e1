// The page's controls that are not keys: its touch buttons (web/touch.js)
// and the gamepads of the Gamepad API (web/gamepad.js), handed over while
// the game sleeps, as the key events are. What they mean is the table of
// controls (hosts/common/controls.h), the same as the window's pads.
#include <emscripten.h>

#include <optional>

#include "hosts/common/controls.h"
#include "hosts/web/web_host.h"
#include "services/controls_state.h"

namespace {

// The Gamepad API's standard mapping, by button index.
std::optional<PadButton> standardButton(int index) {
    switch (index) {
        case 0:
            return PadButton::south;
        case 1:
            return PadButton::east;
        case 2:
            return PadButton::west;
        case 3:
            return PadButton::north;
        case 8:
            return PadButton::back;
        case 9:
            return PadButton::start;
        case 12:
            return PadButton::up;
        case 13:
            return PadButton::down;
        case 14:
            return PadButton::left;
        case 15:
            return PadButton::right;
        default:
            return std::nullopt;
    }
}

// The fingers' controls are told apart from the pads' buttons.
constexpr int kFirstTouchControl = 1 << 20;

}  // namespace

extern "C" {

// A touch button went down or up: `command` is a Command's number.
EMSCRIPTEN_KEEPALIVE void kelvora_touch(int button, int command, int down) {
    WebHost* host = WebHost::current();
    if (!host) return;
    if (down)
        host->controls().press(kFirstTouchControl + button, static_cast<Command>(command), pageMicros());
    else
        host->controls().release(kFirstTouchControl + button);
}

EMSCRIPTEN_KEEPALIVE void kelvora_pad_button(int pad, int index, int down) {
    const std::optional<PadButton> button = standardButton(index);
    if (WebHost::current() && button) WebHost::current()->pads().button(pad, *button, down != 0, pageMicros());
}

EMSCRIPTEN_KEEPALIVE void kelvora_pad_stick(int pad, double x, double y) {
    if (WebHost::current()) WebHost::current()->pads().stick(pad, x, y, pageMicros());
}

EMSCRIPTEN_KEEPALIVE void kelvora_pad_gone(int pad) {
    if (WebHost::current()) WebHost::current()->pads().unplugged(pad);
}

// What the touch controls show: what the game asks for (bits 0-3), the
// car's floor (4-7), ESC waiting for its second press (bit 8); and the
// screen that shows (bits 12-15), which the page says in words.
EMSCRIPTEN_KEEPALIVE int kelvora_controls() {
    const ControlsContext context = controlsContext();
    const bool givingUp = WebHost::current() && WebHost::current()->controls().givingUp(pageMicros());
    return static_cast<int>(context.asked) | context.carFloor << 4 | (givingUp ? 1 << 8 : 0) |
           static_cast<int>(context.screen) << 12;
}
}
