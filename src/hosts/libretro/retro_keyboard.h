// The front end's keyboard as the keystrokes of a PC keyboard, read key by
// key each frame (libretro's RETRO_DEVICE_KEYBOARD through input_state, the
// input that netplay and run-ahead share): a key that went down gives the
// BIOS code of a key without a character or the character it types, Shift
// as on a US keyboard, and the key held last repeats as the PC's typematic
// repeats it. Plain data, kept in the core's save states. Called by the
// core's session once a frame.
#pragma once

#include <cstdint>
#include <functional>

#include "hosts/common/typematic.h"
#include "services/keyboard.h"

class RetroKeyboard {
public:
    // What a frame asks of the host beyond its keystrokes.
    enum class Event { none, pause };
    // Whether the key of this RETROK_* code is down now.
    using Held = std::function<bool(unsigned keycode)>;

    // The keys the front end is asked about each frame, by RETROK_* code.
    static const unsigned* keys();
    static unsigned keyCount();

    // One frame's look at the keyboard, at `nowMicros` of the front end's frames.
    Event poll(const Held& held, int64_t nowMicros, const Typematic::Sink& sink);
    // The keys found down at the last look, bit n for keys()[n].
    bool down(unsigned index) const { return (down_[index / 64] >> (index % 64)) & 1; }
    // Whether the keys down and the key repeating are keys there are (a state read back).
    bool plausible() const;

private:
    static constexpr unsigned kWords = 2;
    Typematic typematic_;
    uint64_t down_[kWords] = {};
    int repeating_ = -1;  // the key (by index) whose keystroke repeats
};
