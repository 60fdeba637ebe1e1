// The window's remembered choices as kelvora.conf keeps them: documented
// `key = value` lines, `#` to the end of a line a comment (a UTF-8
// byte-order mark first is no part of the text). Read by the
// window host at start, rewritten by it when F11 or a resize changes one;
// the command line wins over the file. Pure text in, text out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/common/window_options.h"

// What the file says; a key it does not hold stays unset.
struct WindowSettings {
    std::optional<bool> fullscreen, squarePixels, integerScaling, pauseWhenInactive;
    std::optional<int> scale;
    std::optional<std::pair<int, int>> windowSize;  // width, height
    std::optional<RendererChoice> renderer;
    std::optional<GraphicsCardSeen> graphicsCard;
};

struct SettingsProblem {
    int line;
    std::string what;  // "unknown setting 'x', ignored"
};

struct SettingsRead {
    WindowSettings settings;
    std::vector<SettingsProblem> problems;  // each line at fault, ignored
};

SettingsRead readSettings(std::string_view text);

// The command line first: the file fills in only what it left alone (a flag
// it did not give, no --scale, no --renderer).
void applySettings(const WindowSettings& settings, WindowOptions& options);

// Whether the text is a settings file, one to rewrite: some line of it sets
// a setting (well or not), or every line is a comment or blank. A file
// none of whose lines is a setting is another file, never rewritten.
bool readsAsSettings(std::string_view text);

// The file's text with these keys set to these values: each key's line
// rewritten in place with its comment kept, or added at the end; every other
// line as it was. An empty file becomes the documented one.
std::string rewriteSettings(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values);

// The values as the file spells them.
inline std::string settingsFlag(bool on) { return on ? "yes" : "no"; }
inline std::string settingsSize(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }
inline std::string settingsGraphicsCard(const GraphicsCardSeen& seen) {
    return settingsFlag(seen.found) + " on " + seen.display;
}
