// The software screen behind the graphics kit: 640 x 350 colour indices.
// Hosts show it; tests and tools read it.
// Called by the rest of the services, the scene, the game state, the hosts'
// shared parts, the window host, the page's host, the video host, the libretro
// core's host, the libretro core, the session, the build's tools, the
// benchmarks and the tests.
#pragma once

#include <cstdint>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;

struct SoftwareScreen {
    uint8_t pixel[kScreenHeight][kScreenWidth];  // [y][x], colour 0..15
    uint64_t changes;                            // bumped by every drawing call that paints
    // The rows painted since the window last looked (it clears them), so
    // that it compares only those with its picture.
    bool rowWritten[kScreenHeight];
};

SoftwareScreen& softwareScreen();
inline uint8_t pixelAt(int x, int y) { return softwareScreen().pixel[y][x]; }

// The palette's sixteen colours by name, as the drawing calls take them.
namespace Colour {
constexpr int16_t black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6, lightGrey = 7;
constexpr int16_t darkGrey = 8, lightBlue = 9, lightGreen = 10, lightCyan = 11, lightRed = 12, lightMagenta = 13,
                  yellow = 14, white = 15;
}  // namespace Colour

// The standard EGA palette as 0xRRGGBB, in the order of the names above.
constexpr uint32_t kEgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
