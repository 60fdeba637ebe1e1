// The window's icon, 64 x 64 pixels of 0xAARRGGBB drawn by the game at build
// time (tools/make_icons).
// Called by the rest of the window host and the build's tools.
#pragma once

#include <cstdint>

constexpr int kWindowIconSize = 64;
extern const uint32_t kWindowIcon[kWindowIconSize * kWindowIconSize];
