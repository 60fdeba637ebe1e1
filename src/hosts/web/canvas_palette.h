// The sixteen colours as a canvas's ImageData holds them, for the browser
// host's picture of the screen (web_host.cpp) and the page's enlarged picture
// (web_picture.cpp).
// Used within the page's host.
#pragma once

#include "hosts/common/palette_rows.h"

// The canvas's pixels are R, G, B, A bytes in memory: little-endian ABGR.
inline constexpr Palette32 kCanvasPalette = egaPaletteIn({0, 8, 16, 0xFF000000u});
