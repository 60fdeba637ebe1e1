// The window's icon, 64 x 64 pixels of 0xAARRGGBB drawn by the game at build
// time (tools/make_icons).
#pragma once

#include <cstdint>

constexpr int kWindowIconSize = 64;
extern const uint32_t kWindowIcon[kWindowIconSize * kWindowIconSize];
