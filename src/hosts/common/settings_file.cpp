/*
 * Turns settings text into window settings, fills the command line's options from them and puts
 * changed values back into the text. Reading, recognising and rewriting share one line splitter
 * and one way of cutting comments, and a table pairs each known key with the function that parses
 * its value. No state is kept between calls; a bad line is reported and reading goes on with the
 * next.
 */
#include "hosts/common/settings_file.h"

#include <charconv>

namespace {

constexpr std::string_view kDocumented =
    "# KELVORA's window, as it was left: read at start, rewritten when F11 or a\n"
    "# resize changes it. The command line wins over this file.\n"
    "#   fullscreen = yes | no\n"
    "#   scale = N                  the window starts N times 640 x 480, N from 1 to 16\n"
    "#   window = WIDTHxHEIGHT      the window's last size (the start size unless --scale)\n"
    "#   square-pixels = yes | no\n"
    "#   integer-scaling = yes | no\n"
    "#   pause-when-inactive = yes | no\n"
    "#   renderer = auto | gpu | software\n"
    "#   graphics-card = yes | no on DISPLAY   whether that display had one when last asked\n";

constexpr int kLargestWindowSide = 32768;
// Windows' editors start a UTF-8 file with its byte-order mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The result is a view into the caller's text, which must outlive it. Counting '\r' as blank lets
// lines ended by "\r\n" read like the others.
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A line's text before its comment.
std::string_view content(std::string_view line) { return trimmed(line.substr(0, line.find('#'))); }

// Shown in a message: printable, and not too much of it.
std::string quoted(std::string_view s) {
    std::string out = "'";
    for (size_t i = 0; i < s.size() && i < 40; ++i) out += s[i] >= 0x20 && s[i] < 0x7f ? s[i] : '?';
    if (s.size() > 40) out += "...";
    return out + "'";
}

std::optional<int> number(std::string_view s, int lo, int hi) {
    int n = 0;
    // from_chars skips no leading spaces and stops at the first character that does not fit, so
    // the end is checked too: "3x" and "640 " are refused, as is a number too large for int.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (error != std::errc{} || end != s.data() + s.size() || n < lo || n > hi) return std::nullopt;
    return n;
}

// One known key: how its value is read into the settings; the error when it cannot be.
struct Key {
    std::string_view name;
    std::string_view wants;
    bool (*read)(std::string_view value, WindowSettings& s);
};

bool flag(std::string_view v, std::optional<bool>& out) {
    if (v == "yes" || v == "no") {
        out = v == "yes";
        return true;
    }
    return false;
}

constexpr Key kKeys[] = {
    {"fullscreen", "yes or no", [](std::string_view v, WindowSettings& s) { return flag(v, s.fullscreen); }},
    {"square-pixels", "yes or no", [](std::string_view v, WindowSettings& s) { return flag(v, s.squarePixels); }},
    {"integer-scaling", "yes or no", [](std::string_view v, WindowSettings& s) { return flag(v, s.integerScaling); }},
    {"pause-when-inactive", "yes or no",
     [](std::string_view v, WindowSettings& s) { return flag(v, s.pauseWhenInactive); }},
    {"scale", "a whole number from 1 to 16",
     [](std::string_view v, WindowSettings& s) {
         s.scale = number(v, 1, kLargestScale);
         return s.scale.has_value();
     }},
    {"window", "WIDTHxHEIGHT in pixels",
     [](std::string_view v, WindowSettings& s) {
         const size_t x = v.find('x');
         if (x == std::string_view::npos) return false;
         const auto w = number(v.substr(0, x), 1, kLargestWindowSide),
                    h = number(v.substr(x + 1), 1, kLargestWindowSide);
         if (!w || !h) return false;
         s.windowSize = {{*w, *h}};
         return true;
     }},
    {"renderer", "auto, gpu or software",
     [](std::string_view v, WindowSettings& s) {
         if (v == "auto")
             s.renderer = RendererChoice::automatic;
         else if (v == "gpu")
             s.renderer = RendererChoice::gpu;
         else if (v == "software")
             s.renderer = RendererChoice::software;
         return s.renderer.has_value();
     }},
    {"graphics-card", "yes or no, then 'on' and the display",
     [](std::string_view v, WindowSettings& s) {
         constexpr std::string_view kOn = " on ";
         // Splits at the first " on ", so "yes on A on B" gives yes and the display "A on B".
         const size_t on = v.find(kOn);
         if (on == std::string_view::npos || on + kOn.size() >= v.size()) return false;
         std::optional<bool> found;
         if (!flag(v.substr(0, on), found)) return false;
         s.graphicsCard = GraphicsCardSeen{std::string(v.substr(on + kOn.size())), *found};
         return true;
     }},
};

const Key* findKey(std::string_view name) {
    for (const Key& k : kKeys)
        if (k.name == name) return &k;
    return nullptr;
}

// Calls `each(line number, line)` for every line of the text, without its '\n'.
template <typename F>
void forEachLine(std::string_view text, F each) {
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        each(++number, text.substr(0, end));
        // npos + 1 wraps to 0, so without this stop a last line lacking '\n' would be handed out
        // for ever. Text that ends in '\n' leaves by the loop's own test, with no empty line after
        // it.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// The key a settings line names, or empty for a comment or a blank line.
std::string_view keyOf(std::string_view line) {
    // Without an '=' the whole content counts as the key, so rewriteSettings also replaces a bare
    // "fullscreen" line by a full one.
    const std::string_view c = content(line);
    return trimmed(c.substr(0, c.find('=')));
}

}  // namespace

SettingsRead readSettings(std::string_view text) {
    SettingsRead r;
    // Left in place, the mark's three bytes would join the first line's text, and a key there
    // would be unknown.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    forEachLine(text, [&](int number, std::string_view line) {
        const std::string_view c = content(line);
        if (c.empty()) return;
        const size_t equals = c.find('=');
        if (equals == std::string_view::npos) {
            r.problems.push_back({number, "not a 'key = value' line: " + quoted(c) + ", ignored"});
            return;
        }
        const std::string_view name = trimmed(c.substr(0, equals)), value = trimmed(c.substr(equals + 1));
        const Key* key = findKey(name);
        if (!key) {
            r.problems.push_back({number, "unknown setting " + quoted(name) + ", ignored"});
            return;
        }
        // The parser gets a copy, taken over only on success, because it may overwrite before it
        // judges: after "scale = 2", a line "scale = 99" empties the copy's scale and is reported,
        // and 2 stays. Of two valid lines for one key the later wins.
        WindowSettings s = r.settings;
        if (key->read(value, s))
            r.settings = s;
        else
            r.problems.push_back({number, std::string(name) + " takes " + std::string(key->wants) + ", not " +
                                              quoted(value) + ", ignored"});
    });
    return r;
}

void applySettings(const WindowSettings& s, WindowOptions& o) {
    // A yes in the file can switch a flag on, but a no cannot switch off one already set.
    o.fullscreen = o.fullscreen || s.fullscreen.value_or(false);
    if (o.shape == PixelShape::monitor && s.squarePixels.value_or(false)) o.shape = PixelShape::square;
    o.integerScaling = o.integerScaling || s.integerScaling.value_or(false);
    o.pauseWhenInactive = o.pauseWhenInactive || s.pauseWhenInactive.value_or(false);
    if (!o.rendererChosen && s.renderer) o.renderer = *s.renderer;
    o.graphicsCard = s.graphicsCard;
    // Scale 0 counts as none given; any other value keeps the file's size and scale out. Of those
    // two, the window's size goes first.
    if (o.scale != 0) return;
    if (s.windowSize) {
        o.width = s.windowSize->first;
        o.height = s.windowSize->second;
    } else if (s.scale) {
        o.scale = *s.scale;
        o.scaleFromFile = true;
    }
}

bool readsAsSettings(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // Only the key counts, not its value: "scale = 99" makes this a settings file though
    // readSettings refuses the line. One such line outweighs any number of foreign ones.
    bool setting = false, other = false;
    forEachLine(text, [&](int, std::string_view line) {
        const std::string_view c = content(line);
        if (c.empty()) return;
        (c.find('=') != std::string_view::npos && findKey(keyOf(line)) ? setting : other) = true;
    });
    return setting || !other;
}

std::string rewriteSettings(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    std::vector<bool> written(values.size(), false);
    // The mark stays where the player's editor put it.
    if (text.starts_with(kByteOrderMark)) {
        out = kByteOrderMark;
        text.remove_prefix(kByteOrderMark.size());
    }
    // A lone newline is enough to keep the text as it is, since trimmed does not drop '\n'. The
    // documented text holds only comments, so the values all land below it.
    if (trimmed(text).empty()) text = kDocumented;
    forEachLine(text, [&](int, std::string_view line) {
        const std::string_view key = keyOf(line);
        for (size_t i = 0; i < values.size(); ++i) {
            // Comment and blank lines have an empty key and fall through to be copied. With the
            // value 3, "scale = 2   # big" becomes "scale = 3 # big".
            if (written[i] || key.empty() || key != values[i].first) continue;
            written[i] = true;
            out.append(values[i].first).append(" = ").append(values[i].second);
            // The line's comment, a space after the new value.
            const size_t comment = line.find('#');
            if (comment != std::string_view::npos) out.append(" ").append(line.substr(comment));
            out += '\n';
            return;
        }
        // Even a last line that had no '\n' gets one, so keys added below start on a line of their
        // own.
        out.append(line) += '\n';
    });
    for (size_t i = 0; i < values.size(); ++i)
        if (!written[i]) out.append(values[i].first).append(" = ").append(values[i].second) += '\n';
    return out;
}
