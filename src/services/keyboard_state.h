// The hosts' side of the keyboard: they put keystrokes into the BIOS buffer
// and learn which read the game is at.
// Called by the rest of the services, the hosts' shared parts, the window
// host, the page's host, the libretro core's host, the desktop program, the
// libretro core, the session, the benchmarks and the tests.
#pragma once

#include <cstdint>
#include <functional>

#include "services/keyboard.h"

constexpr int kKeyboardBufferSize = 15;

// Puts a keystroke at the end of the buffer; false (and dropped, as the BIOS
// does) when the buffer is full.
bool pushKeystroke(Keystroke k);
int waitingKeystrokes();
long readsStarted();  // number of the read in progress or last done
// Whether the read in progress waits for a key (the game stands at a
// waiting screen) rather than only looking.
bool readWaits();
void resetKeyboard();

// The buffer and the reads as they stand, for a host that puts a run back
// where it was (the libretro core's quick save states).
struct KeyboardSnapshot {
    Keystroke slot[kKeyboardBufferSize];
    int head, count;
    int64_t reads;  // 64 bits everywhere: a save state holds these bytes
    int phase;
    bool waiting;
};
KeyboardSnapshot keyboardSnapshot();
void restoreKeyboard(const KeyboardSnapshot& snapshot);

// Called for every keystroke that enters the buffer, with the number of the
// read it must be in the buffer before for a replay to reproduce the run.
void setKeystrokeObserver(std::function<void(long readNumber, Keystroke)> observer);
