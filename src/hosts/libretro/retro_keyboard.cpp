#include "hosts/libretro/retro_keyboard.h"

#include <libretro.h>

#include <optional>

#include "hosts/common/pc_keys.h"

namespace {

struct NamedKey {
    unsigned keycode;
    Keystroke key;
};

// The keys whose keystroke is a code of their own rather than a character.
constexpr NamedKey kNamedKeys[] = {
    {RETROK_ESCAPE, character(kKeyEsc)}, {RETROK_RETURN, character('\r')},    {RETROK_KP_ENTER, character('\r')},
    {RETROK_TAB, character('\t')},       {RETROK_BACKSPACE, character('\b')}, {RETROK_UP, extended(kScanUp)},
    {RETROK_DOWN, extended(kScanDown)},  {RETROK_LEFT, extended(kScanLeft)},  {RETROK_RIGHT, extended(kScanRight)},
};

bool printable(uint32_t c) { return c >= ' ' && c <= '~'; }

std::optional<Keystroke> namedKey(unsigned keycode) {
    for (const NamedKey& k : kNamedKeys)
        if (k.keycode == keycode) return k.key;
    return std::nullopt;
}

}  // namespace

RetroKeyboard::Event RetroKeyboard::handle(bool down, unsigned keycode, uint32_t character, int64_t nowMicros,
                                           const Typematic::Sink& sink) {
    if (!down) {
        if (keycode != RETROK_UNKNOWN && keycode == held_) releaseAll();
        return Event::none;
    }
    if (keycode == RETROK_PAUSE) return Event::pause;
    // A character posted on its own is the text of the press before it.
    if (keycode == RETROK_UNKNOWN) {
        if (character == typedAlone_) {
            typedAlone_ = 0;
            return Event::none;
        }
        if (printable(character)) sink({static_cast<uint8_t>(character), 0});
        return Event::none;
    }
    // The system's own repeats: the typematic below makes them.
    if (keycode == held_) return Event::none;
    typedAlone_ = 0;
    std::optional<Keystroke> k = namedKey(keycode);
    if (!k && printable(character)) k = Keystroke{static_cast<uint8_t>(character), 0};
    if (!k && character == 0 && printable(keycode)) {
        k = Keystroke{static_cast<uint8_t>(keycode), 0};
        typedAlone_ = keycode;
    }
    if (!k) return Event::none;
    // Shift and the like give nothing and leave the held key repeating.
    sink(*k);
    held_ = keycode;
    typematic_.pressed(nowMicros);
    typematic_.learn(*k);
    return Event::none;
}
