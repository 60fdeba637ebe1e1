// A save state of the libretro core, as retro_serialize writes it: this
// header, the pad's and the keyboard's state, then every input of the run
// by frame, so that the run can be played again from its start to the very
// frame, screen and random state it stood at. Fixed in size, as front ends
// want it (rewind allocates it once); the rest is zeros. Read by the core
// and by the tests' front end.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char kStateMagic[8] = {'K', 'E', 'L', 'V', 'S', 'T', 'A', 'T'};
constexpr uint32_t kStateFormat = 2;  // 2: the pad kept as the shared controls hold it
// About 300,000 keystrokes: an hour of play with a key held down all the
// while takes a tenth of it.
constexpr size_t kStateBytes = 1 << 20;

struct StateHeader {
    char magic[8];
    uint32_t format;
    char version[12];    // the game's version: a state replays only on the game that made it
    int64_t frames;      // frames run since the start
    int64_t reads;       // keyboard reads started
    int32_t gameNumber;  // of the last tick that ended, as the trace counts
    int32_t tickNumber;
    uint8_t inRead;        // the game stands inside a read
    uint8_t waiting;       // ... which waits for a key
    uint8_t paused;        // by the Pause key
    uint8_t ended;         // the program has ended
    uint32_t deviceBytes;  // the pad's and keyboard's state after the header
    uint32_t inputBytes;   // the inputs after that
    uint64_t screenHash;   // the run's digest there, to prove the replay reached it
    uint64_t stateHash;
};
