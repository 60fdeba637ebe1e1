// The PC keyboard as the BIOS keeps it: a buffer of 15 keystrokes, each a
// character code and an extended (scan) code. Every call below is one
// keyboard read; reads are numbered from 1 in a run.
// Called by the rest of the services, the player, the screens, the game state,
// the hosts' shared parts, the window host, the page's host, the libretro
// core's host, the session and the tests.
#pragma once

#include <cstdint>

struct Keystroke {
    uint8_t charCode = 0;  // 0 for a key without a character (the arrows)
    uint8_t scanCode = 0;  // extended code when charCode is 0, else 0
};

constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kScanUp = 72, kScanLeft = 75, kScanRight = 77, kScanDown = 80;

Keystroke pollKey();     // never waits; {0, 0} when the buffer is empty
Keystroke waitKey();     // waits for one keystroke
void flushAndWaitKey();  // drops every waiting keystroke, then waits for one more and drops it
