/*
 * Turns the keys held at each frame into keystrokes by comparing them with those of the frame
 * before. A key's place in the constant table is also its bit in down_ and its number in
 * repeating_, so changing the table's order changes what a saved state means. poll() takes a
 * snapshot, acts on the bits that changed, and leaves the repeats to typematic_.
 */
#include "hosts/libretro/retro_keyboard.h"

#include <libretro.h>

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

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

// What Shift makes of the keys of a US keyboard that are not letters.
constexpr std::string_view kUnshifted = "1234567890-=[]\\;',./`";
// Pairs with kUnshifted by position, so the two must keep the same length and order: '=' is at 11
// there, '+' at 11 here.
constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";

// Every key asked about: the named ones, the Pause key, each printable
// character's own key (RETROK_* codes are those characters), the keypad's
// digits and the two Shifts.
struct KeyTable {
    std::array<unsigned, 128> code{};
    unsigned count = 0;
};

// Gives 91 keys: 9 named, Pause, 69 printable codes (95 less the 26 capitals, which the letter
// keys stand for), 10 keypad digits and 2 Shifts.
constexpr KeyTable makeTable() {
    KeyTable t;
    for (const NamedKey& k : kNamedKeys) t.code[t.count++] = k.keycode;
    t.code[t.count++] = RETROK_PAUSE;
    for (unsigned c = ' '; c <= '~'; ++c)
        if (c < 'A' || c > 'Z') t.code[t.count++] = c;
    for (unsigned c = RETROK_KP0; c <= RETROK_KP9; ++c) t.code[t.count++] = c;
    t.code[t.count++] = RETROK_LSHIFT;
    t.code[t.count++] = RETROK_RSHIFT;
    return t;
}
constexpr KeyTable kTable = makeTable();
static_assert(kTable.count <= 128);

bool isShift(unsigned code) { return code == RETROK_LSHIFT || code == RETROK_RSHIFT; }

std::optional<Keystroke> keystrokeOf(unsigned code, bool shift) {
    for (const NamedKey& k : kNamedKeys)
        if (k.keycode == code) return k.key;
    if (code >= RETROK_KP0 && code <= RETROK_KP9) return character(static_cast<uint8_t>('0' + code - RETROK_KP0));
    if (code < ' ' || code > '~') return std::nullopt;
    char c = static_cast<char>(code);
    if (shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const size_t at = kUnshifted.find(c);
    if (shift && at != std::string_view::npos) c = kShifted[at];
    return character(static_cast<uint8_t>(c));
}

}  // namespace

const unsigned* RetroKeyboard::keys() { return kTable.code.data(); }
unsigned RetroKeyboard::keyCount() { return kTable.count; }

// With 91 keys, bits 91 to 127 must be clear. The range of repeating_ is tested before down() uses
// it as an index.
bool RetroKeyboard::plausible() const {
    for (unsigned i = kTable.count; i < 64 * kWords; ++i)
        if (down(i)) return false;
    return repeating_ >= -1 && repeating_ < int(kTable.count) && (repeating_ < 0 || down(unsigned(repeating_)));
}

RetroKeyboard::Event RetroKeyboard::poll(const Held& held, int64_t nowMicros, const Typematic::Sink& sink) {
    uint64_t now[kWords] = {};
    bool shift = false;
    // The whole snapshot comes first because the Shifts stand last in the table: a letter that
    // goes down in the same frame as Shift must already come out as a capital.
    for (unsigned i = 0; i < kTable.count; ++i)
        if (held(kTable.code[i])) {
            now[i / 64] |= uint64_t{1} << (i % 64);
            shift |= isShift(kTable.code[i]);
        }
    Event event = Event::none;
    for (unsigned i = 0; i < kTable.count; ++i) {
        const bool was = down(i), is = (now[i / 64] >> (i % 64)) & 1;
        if (was == is) continue;
        const unsigned code = kTable.code[i];
        if (!is) {
            if (int(i) == repeating_) {
                typematic_.stop();
                repeating_ = -1;
            }
            continue;
        }
        if (code == RETROK_PAUSE) {
            event = Event::pause;
            continue;
        }
        // Shift and the like give nothing and leave the held key repeating.
        const std::optional<Keystroke> k = keystrokeOf(code, shift);
        if (!k) continue;
        sink(*k);
        // When several keys go down in one frame, the last in table order is the one that repeats.
        repeating_ = int(i);
        typematic_.pressed(nowMicros);
        typematic_.learn(*k);
    }
    // Stored only now, since down() has to answer for the previous frame throughout the loop
    // above.
    std::memcpy(down_, now, sizeof down_);
    typematic_.repeatDue(nowMicros, sink);
    return event;
}
