// The sixteen colours as a canvas's ImageData holds them, for the browser
// host's picture of the screen (web_host.cpp) and the page's enlarged picture
// (web_picture.cpp).
#pragma once

#include <cstdint>

#include "platform/screen.h"

// The canvas's pixels are R, G, B, A bytes in memory: little-endian ABGR.
struct CanvasPalette {
    uint32_t colour[16];
    constexpr CanvasPalette() : colour{} {
        for (int i = 0; i < 16; ++i) {
            const uint32_t rgb = kEgaPalette[i];
            colour[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
        }
    }
};
inline constexpr CanvasPalette kCanvasPalette;
