#include "platform/host/libretro/retropad.h"

#include <optional>

#include "platform/host/pc_keys.h"

namespace {

// What a button gives: a key of its own, or in a car the floor above or
// below (up and down) or the top or bottom floor (R and L).
struct PadControl {
    PadButton button;
    Keystroke key;            // outside a car
    int ridingFloorStep = 0;  // in a car: the floor this many above the player's
    int ridingFloor = 0;      // in a car: this floor number
    bool repeats = false;     // held, it repeats as a held key does
};

constexpr PadControl kControls[] = {
    {.button = padUp, .key = extended(kScanUp), .ridingFloorStep = 1, .repeats = true},
    {.button = padDown, .key = extended(kScanDown), .ridingFloorStep = -1, .repeats = true},
    {.button = padLeft, .key = extended(kScanLeft), .repeats = true},
    {.button = padRight, .key = extended(kScanRight), .repeats = true},
    {.button = padA, .key = character('y')},  // the prompts' answers
    {.button = padB, .key = character('n')},
    {.button = padX, .key = character('!')},  // the credits
    {.button = padY, .key = character(' ')},  // a key for the title, the instructions and the cheer
    {.button = padStart, .key = character(' ')},
    {.button = padL, .key = {}, .ridingFloor = 1},
    {.button = padR, .key = {}, .ridingFloor = 7},
};

std::optional<Keystroke> keystrokeOf(const PadControl& c, const PadContext& context) {
    if (context.riding && (c.ridingFloorStep || c.ridingFloor)) {
        const int floor = c.ridingFloor ? c.ridingFloor : context.floorNumber + c.ridingFloorStep;
        if (floor < 1 || floor > 7) return std::nullopt;
        return Keystroke{static_cast<uint8_t>('0' + floor), 0};
    }
    if (c.key.charCode == 0 && c.key.scanCode == 0) return std::nullopt;
    return c.key;
}

}  // namespace

void RetroPad::update(uint32_t held, const PadContext& context, int64_t nowMicros, const Typematic::Sink& sink) {
    const uint32_t pressed = held & ~held_;
    if (repeating_ >= 0 && !(held & (1u << repeating_))) {
        typematic_.stop();
        repeating_ = -1;
    }
    held_ = held;
    if (pressed & (1u << padSelect)) {
        if (nowMicros - selectAt_ <= kEscapeWindowMicros) {
            sink(character(kKeyEsc));
            selectAt_ = INT64_MIN / 2;
        } else {
            selectAt_ = nowMicros;
        }
    }
    for (const PadControl& c : kControls) {
        if (!(pressed & (1u << c.button))) continue;
        const std::optional<Keystroke> k = keystrokeOf(c, context);
        if (!k) continue;
        sink(*k);
        // A floor is chosen once; a direction walks on while held.
        if (c.repeats && k->scanCode) {
            typematic_.pressed(nowMicros);
            typematic_.learn(*k);
            repeating_ = c.button;
        }
    }
    typematic_.repeatDue(nowMicros, sink);
}
