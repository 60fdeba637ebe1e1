// The screen's colour indices as 32-bit pixels, ready for a window: what
// every way of showing the screen starts from.
#pragma once

#include <cstdint>

#include "platform/screen.h"

// Turns rows of colour indices of the screen into 32-bit pixels: out is
// where row firstRow goes, each row of kScreenWidth pixels pitchBytes after
// the one before, and palette[i] is colour i in the destination's format.
void convertRows(const SoftwareScreen& screen, int firstRow, int rowCount, const uint32_t (&palette)[16], void* out,
                 int pitchBytes);
// The whole screen: out holds kScreenHeight rows.
inline void convertScreen(const SoftwareScreen& screen, const uint32_t (&palette)[16], void* out, int pitchBytes) {
    convertRows(screen, 0, kScreenHeight, palette, out, pitchBytes);
}
