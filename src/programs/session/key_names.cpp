/*
 * Translates between script words and BIOS keystrokes through one table, searched by name or by
 * key. What the table lacks falls back to a single printable character with extended code 0. Both
 * directions use the same table and character test, so a name written for a keystroke reads back
 * as that keystroke.
 */
#include "programs/session/key_names.h"

#include <cctype>

namespace {

struct NamedKey {
    std::string_view name;
    Keystroke key;
};

// The codes are the BIOS's: a character code for the keys that have one,
// an extended code for the arrows.
constexpr NamedKey kNamedKeys[] = {
    {"ESC", {kKeyEsc, 0}},    {"ENTER", {'\r', 0}},     {"SPACE", {' ', 0}},
    {"TAB", {'\t', 0}},       {"BACKSPACE", {'\b', 0}}, {"UP", {0, kScanUp}},
    {"DOWN", {0, kScanDown}}, {"LEFT", {0, kScanLeft}}, {"RIGHT", {0, kScanRight}},
};

// Space and '#' cannot stand for themselves in a script line; '~' is the last character allowed,
// so DEL and bytes from 128 up are refused.
bool standsForItself(unsigned char c) { return c > ' ' && c <= '~' && c != '#'; }

bool sameKey(Keystroke a, Keystroke b) { return a.charCode == b.charCode && a.scanCode == b.scanCode; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<Keystroke> keystrokeNamed(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (k.name == name) return k.key;
    if (name.size() == 1 && standsForItself(static_cast<unsigned char>(name[0])))
        return Keystroke{static_cast<uint8_t>(name[0]), 0};
    return std::nullopt;
}

std::optional<std::string> scriptNameOf(Keystroke k) {
    for (const NamedKey& named : kNamedKeys)
        if (sameKey(named.key, k)) return std::string(named.name);
    if (k.scanCode == 0 && standsForItself(k.charCode)) return std::string(1, static_cast<char>(k.charCode));
    return std::nullopt;
}

// A name already in the right case gives an empty view: "end" gives "END", but "END" gives
// nothing.
std::string_view nameInOtherCase(std::string_view name) {
    constexpr std::string_view kEnd = "END";
    if (name != kEnd && equalIgnoringCase(name, kEnd)) return kEnd;
    for (const NamedKey& k : kNamedKeys)
        if (k.name != name && equalIgnoringCase(k.name, name)) return k.name;
    return {};
}
