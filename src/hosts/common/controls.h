// The one table of what every control that is not a key does: a gamepad's
// buttons and left stick (SDL's game controllers in the window, the
// browser's Gamepad API in the page, the RetroPad of the libretro core) and
// the page's touch buttons. Whatever the device, a control only puts the
// keystrokes it stands for into the keyboard buffer, so recordings, replays
// and traces never know which device played. The hosts call it: the SDL
// window's gamepads, the page's web_controls, and the libretro core.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "hosts/common/typematic.h"
#include "services/controls_state.h"
#include "services/keyboard.h"

// What a control asks for. The numbers are the page's too (web/touch.js).
enum class Command : uint8_t {
    none = 0,
    up = 1,  // the arrow keys
    down = 2,
    left = 3,
    right = 4,
    anyKey = 5,  // a screen's "press any key": Space
    yes = 6,     // y, n and ! at the end of a game
    no = 7,
    credits = 8,
    giveUp = 9,  // ESC, only on a second press or a hold
    pause = 10,  // the host's pause, never a keystroke
    // In a car, a pad chooses any floor in one or two presses: the floor
    // above or below the car's at once, or the top, middle or bottom floor
    // when its button is let go, an up or down pressed while it is held
    // moving the choice by a floor (top and down: the floor below the top).
    floorAbove = 11,
    floorBelow = 12,
    topFloor = 13,
    middleFloor = 14,
    bottomFloor = 15,
    floor1 = 16,  // a floor by its number, 16 .. 22 for 1 .. 7: the page's floor buttons
    floor7 = 22,
};

// A pad's buttons by their place on the standard layout: south is A on an
// Xbox pad, cross on a PlayStation one, B on a Nintendo one.
enum class PadButton : uint8_t { south, east, west, north, back, start, up, down, left, right };
constexpr int kPadButtons = 10;

// Entry point for every host with a pad:
// what a button does while the game asks for `context`.
Command padCommand(PadButton button, ControlsContext context);

// The direction a stick held at (x, y) presses, each axis -1 (left, up) to
// 1 (right, down), or none in its dead zone. A direction held stays held
// down to a smaller deflection, so that a stick near the edge does not chatter.
std::optional<PadButton> stickDirection(double x, double y, std::optional<PadButton> held);

// The keystroke a command stands for, or none (pause, the floor choices).
std::optional<Keystroke> keystrokeOf(Command command);

// What every host does with the commands of its controls: keystrokes into
// the buffer, repeated while held as a held key is (the typematic), ESC
// guarded against a slip, a pad's floor choices. Entry point for the
// libretro core as for the window and the page.
class ControlFeed {
public:
    struct Sinks {
        std::function<void(Keystroke)> keystroke;
        std::function<void()> pause;  // may be empty: the host has no pause
        // Asked on every press: true when the press only ends the host's
        // pause and goes no further, as a key does on a PC. May be empty.
        std::function<bool()> pressEndsPause;
    };
    // ESC is given on a second press within this time of the first, or by
    // a press held this long.
    static constexpr int64_t kSecondPressMicros = 1'500'000;
    static constexpr int64_t kHoldMicros = 1'000'000;

    explicit ControlFeed(Sinks sinks) : sinks_(std::move(sinks)) {}

    // What the feed holds between calls, apart from its sinks: plain data,
    // that the libretro core keeps in its save states.
    struct State {
        Typematic typematic;
        int repeating = -1;  // the control whose keystroke repeats
        // ESC's guard.
        int64_t firstPressAt = -1;  // -1: no first press waiting
        int holding = -1;           // the control held down for ESC
        int64_t holdEndsAt = 0;
        // A pad's floor choice: the button held, and the floor it stands at.
        int choosing = -1;
        int choice = 0;
    };
    const State& state() const { return s_; }
    void restore(const State& state) { s_ = state; }

    // A control went down or up; `control` tells apart the controls held at
    // once (a pad's buttons, the fingers on the page).
    void press(int control, Command command, int64_t nowMicros);
    void release(int control);
    // The repeats, and the ESC of a hold, due by now.
    void due(int64_t nowMicros);
    int64_t nextDueAt() const;
    // The host lost its input (focus, a pause): nothing counts as held.
    void releaseAll();

    // For a host that shows them: ESC waits for its second press or the end
    // of its hold; the floor a pad's button held is choosing (0: none).
    bool givingUp(int64_t nowMicros) const;
    int chosenFloor() const { return s_.choice; }

private:
    void give(Keystroke k) { sinks_.keystroke(k); }
    void pressKey(int control, Keystroke k, int64_t nowMicros);

    Sinks sinks_;
    State s_;
};

// A pad as the hosts see it: buttons going down and up, and the left stick
// pressing the direction it points to. Several pads may be in use at once.
class PadFeed {
public:
    explicit PadFeed(ControlFeed& feed) : feed_(feed) {}
    void button(int pad, PadButton button, bool down, int64_t nowMicros);
    void stick(int pad, double x, double y, int64_t nowMicros);
    // The pad went away: what it held is let go.
    void unplugged(int pad);

private:
    static int controlOf(int pad, int slot) { return pad * 16 + slot; }
    static constexpr int kStickSlot = kPadButtons;
    ControlFeed& feed_;
    std::map<int, PadButton> stickHeld_;  // the direction each pad's stick holds
};
