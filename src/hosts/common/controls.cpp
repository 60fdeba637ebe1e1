/*
 * Turns gamepad buttons and stick movements into the keystrokes the game reads. PadFeed gives each
 * button, and each stick as a whole, a control number, looks up the command for what the game is
 * asking at that moment, and passes it to ControlFeed. That class sends a key at once, or first
 * tracks a repeat, a held give-up or a floor being chosen, all in the shared state s_. Releases go
 * by control number alone, and due must be called as time passes for repeats and holds to fire.
 */
#include "hosts/common/controls.h"

#include <algorithm>
#include <cmath>

#include "hosts/common/pc_keys.h"

namespace {

// What each button of a pad does, by what the game asks for. The d-pad and
// the stick are the arrows but in a car, where up and down choose floors;
// the face buttons answer a screen, a prompt, or pick a floor.
struct PadRow {
    PadButton button;
    Command anyKey, play, riding, answer;
};
// A cell of Command::none makes the button dead in that context: ControlFeed::press drops it
// before anything else, so it does not end a pause either.
constexpr PadRow kPadTable[] = {
    // a button, then what it does at a screen's key, walking, in a car, at the end of a game
    {PadButton::up, Command::up, Command::up, Command::floorAbove, Command::up},
    {PadButton::down, Command::down, Command::down, Command::floorBelow, Command::down},
    {PadButton::left, Command::left, Command::left, Command::left, Command::left},
    {PadButton::right, Command::right, Command::right, Command::right, Command::right},
    {PadButton::south, Command::anyKey, Command::none, Command::none, Command::yes},
    {PadButton::east, Command::anyKey, Command::none, Command::middleFloor, Command::no},
    {PadButton::west, Command::anyKey, Command::none, Command::bottomFloor, Command::none},
    {PadButton::north, Command::credits, Command::none, Command::topFloor, Command::credits},
    {PadButton::back, Command::none, Command::giveUp, Command::giveUp, Command::none},
    {PadButton::start, Command::anyKey, Command::pause, Command::pause, Command::pause},
};

// A stick starts to press a direction past half its way and lets go of it
// below a third.
constexpr double kStickPresses = 0.5;
constexpr double kStickHolds = 0.3;

// Floor numbers, not indices. All are single digits, which lets '0' + floor form the key.
constexpr int kTopFloor = 7, kMiddleFloor = 4, kBottomFloor = 1;

}  // namespace

Command padCommand(PadButton button, ControlsContext context) {
    for (const PadRow& row : kPadTable) {
        if (row.button != button) continue;
        switch (context.asked) {
            case Asked::anyKey:
                return row.anyKey;
            case Asked::play:
                return row.play;
            case Asked::riding:
                return row.riding;
            case Asked::answer:
                return row.answer;
        }
    }
    return Command::none;
}

// Picks the dominant axis, but favours the held direction so that a stick near a diagonal does not
// flicker. With right held, x = 0.4 and y = 0.5 stay right, since 0.4 is at least 0.3 and at least
// 0.5 - 0.15. At y = 0.6 the bar rises to 0.45 and the result becomes down. With nothing held, a
// lean below 0.5 gives no direction.
std::optional<PadButton> stickDirection(double x, double y, std::optional<PadButton> held) {
    // How far the stick leans toward d, negative when it leans away; y grows downward.
    const auto along = [&](PadButton d) {
        switch (d) {
            case PadButton::left:
                return -x;
            case PadButton::right:
                return x;
            case PadButton::up:
                return -y;
            default:
                return y;
        }
    };
    const bool horizontal = std::abs(x) >= std::abs(y);
    const double across = horizontal ? std::abs(x) : std::abs(y);
    // The held direction stays while the stick still leans its way about
    // as much as any other.
    if (held && along(*held) >= kStickHolds && along(*held) >= across - kStickHolds / 2) return held;
    if (across < kStickPresses) return std::nullopt;
    if (horizontal) return x < 0 ? PadButton::left : PadButton::right;
    return y < 0 ? PadButton::up : PadButton::down;
}

// Commands that need ControlFeed's state, such as pause or floorAbove, have no key of their own
// and give nullopt.
std::optional<Keystroke> keystrokeOf(Command command) {
    switch (command) {
        case Command::up:
            return extended(kScanUp);
        case Command::down:
            return extended(kScanDown);
        case Command::left:
            return extended(kScanLeft);
        case Command::right:
            return extended(kScanRight);
        case Command::anyKey:
            return character(' ');
        case Command::yes:
            return character('y');
        case Command::no:
            return character('n');
        case Command::credits:
            return character('!');
        case Command::giveUp:
            return character(kKeyEsc);
        default:
            break;
    }
    // Relies on floor1 to floor7 being consecutive: floor3 lies 2 past floor1 and gives '3'.
    const int n = static_cast<int>(command);
    if (n >= static_cast<int>(Command::floor1) && n <= static_cast<int>(Command::floor7))
        return character(static_cast<char>('1' + n - static_cast<int>(Command::floor1)));
    return std::nullopt;
}

void ControlFeed::press(int control, Command command, int64_t nowMicros) {
    if (command == Command::none) return;
    // A press that ends a pause is used up by it and has no further effect.
    if (sinks_.pressEndsPause && sinks_.pressEndsPause()) return;
    const ControlsContext context = controlsContext();
    switch (command) {
        case Command::pause:
            if (!sinks_.pause) return;
            // Drops repeats, holds and an unfinished choice before pausing, so none of them
            // carries on afterwards.
            releaseAll();
            sinks_.pause();
            return;
        case Command::giveUp:
            // A second press soon enough after the first gives up at once. Otherwise this press
            // starts a new wait, and due sends Esc if it is held to holdEndsAt.
            if (givingUp(nowMicros)) {
                s_.firstPressAt = -1;
                s_.holding = -1;
                give(character(kKeyEsc));
                return;
            }
            s_.firstPressAt = nowMicros;
            s_.holding = control;
            s_.holdEndsAt = nowMicros + kHoldMicros;
            return;
        case Command::floorAbove:
        case Command::floorBelow: {
            const int step = command == Command::floorAbove ? 1 : -1;
            // While a floor button is held, up and down only move the choice, stopping at 1 and 7,
            // and send nothing.
            if (s_.choosing >= 0) {
                s_.choice = std::clamp(s_.choice + step, kBottomFloor, kTopFloor);
                return;
            }
            if (context.asked != Asked::riding) return;
            // From floor 3, up types '4'; from floor 7 the result is 8 and nothing is sent.
            const int floor = context.carFloor + step;
            if (floor >= kBottomFloor && floor <= kTopFloor)
                pressKey(control, character(static_cast<char>('0' + floor)), nowMicros);
            return;
        }
        case Command::topFloor:
        case Command::middleFloor:
        case Command::bottomFloor:
            if (context.asked != Asked::riding) return;
            // Only marks the choice; the digit is sent when this same control is released.
            s_.choosing = control;
            s_.choice = command == Command::topFloor      ? kTopFloor
                        : command == Command::middleFloor ? kMiddleFloor
                                                          : kBottomFloor;
            return;
        default:
            if (const std::optional<Keystroke> k = keystrokeOf(command)) pressKey(control, *k, nowMicros);
            return;
    }
}

// The last control pressed repeats, as the last key pressed does.
void ControlFeed::pressKey(int control, Keystroke k, int64_t nowMicros) {
    // Taking over the repeat means that letting go of an earlier control no longer stops it.
    s_.repeating = control;
    s_.typematic.pressed(nowMicros);
    s_.typematic.learn(k);
    give(k);
}

void ControlFeed::release(int control) {
    if (control == s_.repeating) {
        s_.repeating = -1;
        s_.typematic.stop();
    }
    // Ends the hold but keeps firstPressAt, so that a second press can still count.
    if (control == s_.holding) s_.holding = -1;
    if (control == s_.choosing) {
        s_.choosing = -1;
        // Stepped out, or caught, while choosing: the choice lapses.
        if (controlsContext().asked == Asked::riding) give(character(static_cast<char>('0' + s_.choice)));
        s_.choice = 0;
    }
}

// Sends what has fallen due by now: key repeats, then Esc for a completed hold. Clearing
// firstPressAt keeps the next press from counting as a second one.
void ControlFeed::due(int64_t nowMicros) {
    s_.typematic.repeatDue(nowMicros, sinks_.keystroke);
    if (s_.holding >= 0 && nowMicros >= s_.holdEndsAt) {
        s_.holding = -1;
        s_.firstPressAt = -1;
        give(character(kKeyEsc));
    }
}

// Without a hold, kNoRepeat takes its place, so it must lie later than any real due time for the
// minimum to work.
int64_t ControlFeed::nextDueAt() const {
    return std::min(s_.typematic.nextRepeatAt(), s_.holding >= 0 ? s_.holdEndsAt : Typematic::kNoRepeat);
}

// Unlike release, this discards a floor being chosen without typing it.
void ControlFeed::releaseAll() {
    s_.typematic.stop();
    s_.repeating = s_.holding = s_.choosing = -1;
    s_.firstPressAt = -1;
    s_.choice = 0;
}

bool ControlFeed::givingUp(int64_t nowMicros) const {
    return s_.firstPressAt >= 0 && nowMicros - s_.firstPressAt <= kSecondPressMicros;
}

void PadFeed::button(int pad, PadButton button, bool down, int64_t nowMicros) {
    // The release uses the same number as the press, so it ends what the press began even if the
    // game's context has changed in between.
    const int control = controlOf(pad, static_cast<int>(button));
    if (down)
        feed_.press(control, padCommand(button, controlsContext()), nowMicros);
    else
        feed_.release(control);
}

void PadFeed::stick(int pad, double x, double y, int64_t nowMicros) {
    const auto at = stickHeld_.find(pad);
    const std::optional<PadButton> held = at == stickHeld_.end() ? std::nullopt : std::optional(at->second);
    const std::optional<PadButton> now = stickDirection(x, y, held);
    // An unchanged direction is not pressed again, even when the context would now give it another
    // command.
    if (now == held) return;
    const int control = controlOf(pad, kStickSlot);
    // All directions share one control, so the old one must be released first; done after the new
    // press, it would stop the new repeat.
    if (held) feed_.release(control);
    if (!now) {
        stickHeld_.erase(pad);
        return;
    }
    stickHeld_[pad] = *now;
    feed_.press(control, padCommand(*now, controlsContext()), nowMicros);
}

// Releases each slot as if let go by hand, so a floor being chosen on this pad is still typed if
// the player is riding.
void PadFeed::unplugged(int pad) {
    for (int slot = 0; slot <= kStickSlot; ++slot) feed_.release(controlOf(pad, slot));
    stickHeld_.erase(pad);
}
