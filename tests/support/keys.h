// Keystrokes as the keyboard buffer holds them: a character, or an extended
// key by its scan code.
#pragma once

#include <cstdint>

#include "services/keyboard.h"
#include "services/keyboard_state.h"

constexpr Keystroke charKey(char c) { return {static_cast<uint8_t>(c), 0}; }
constexpr Keystroke scanKey(uint8_t scan) { return {0, scan}; }

constexpr Keystroke kLeftKey = scanKey(kScanLeft), kRightKey = scanKey(kScanRight), kUpKey = scanKey(kScanUp),
                    kDownKey = scanKey(kScanDown);
