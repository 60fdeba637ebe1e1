// The keystrokes a PC keyboard gives, as the hosts' key maps (the window's
// and the page's) make them: a character, or an extended key's BIOS code;
// and the keypad, each key in the order 1 .. 9, 0, '.', which is the order of
// SDL's scancodes too. Only the four arrows that NumLock off makes matter to
// the game; the other keypad keys give nothing then.
// Called by the rest of the hosts' shared parts, the window host, the page's
// host and the libretro core's host.
#pragma once

#include <cstdint>
#include <optional>

#include "services/keyboard.h"

constexpr Keystroke character(char c) { return {static_cast<uint8_t>(c), 0}; }
constexpr Keystroke extended(uint8_t scan) { return {0, scan}; }

constexpr uint8_t kScanShiftTab = 15;

constexpr int kKeypadKeys = 11;

// Key i of the keypad: its digit with NumLock on, its arrow (or nothing)
// with NumLock off.
std::optional<Keystroke> keypadKeystroke(int i, bool numLock);
