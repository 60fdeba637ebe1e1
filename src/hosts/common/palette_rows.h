// The screen's colour indices as 32-bit pixels, ready for a window: what
// every way of showing the screen starts from.
// Called by the rest of the hosts' shared parts, the window host, the page's
// host, the libretro core's host, the build's tools, the benchmarks and the
// tests.
#pragma once

#include <cstdint>

#include "services/screen.h"

// Where a 32-bit pixel keeps its red, green and blue bytes (bit shifts), and
// the bits it sets in every pixel (an opaque alpha, where it has one).
struct PixelLayout {
    int redShift, greenShift, blueShift;
    uint32_t opaque;
};
constexpr PixelLayout kArgb{16, 8, 0, 0xFF000000u};

// The screen's 16 colours in a layout, as convertRows and the scaler take them.
struct Palette32 {
    uint32_t colour[16];
};
constexpr Palette32 egaPaletteIn(const PixelLayout& layout) {
    Palette32 p{};
    for (int i = 0; i < 16; ++i) {
        const uint32_t rgb = kEgaPalette[i];
        p.colour[i] = layout.opaque | (rgb >> 16 & 0xFF) << layout.redShift | (rgb >> 8 & 0xFF) << layout.greenShift |
                      (rgb & 0xFF) << layout.blueShift;
    }
    return p;
}

// Turns rows of colour indices of the screen into 32-bit pixels: out is
// where row firstRow goes, each row of kScreenWidth pixels pitchBytes after
// the one before, and palette[i] is colour i in the destination's format.
void convertRows(const SoftwareScreen& screen, int firstRow, int rowCount, const uint32_t (&palette)[16], void* out,
                 int pitchBytes);
// The whole screen: out holds kScreenHeight rows.
inline void convertScreen(const SoftwareScreen& screen, const uint32_t (&palette)[16], void* out, int pitchBytes) {
    convertRows(screen, 0, kScreenHeight, palette, out, pitchBytes);
}
