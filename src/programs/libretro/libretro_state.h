// A save state of the libretro core, as retro_serialize writes it: this
// header, the pad's and the keyboard's state, the run where a tick ended
// not long before (the game state, the services and the screen, packed),
// and the inputs of every frame since, so that the run goes on from that
// tick and is played the few frames to the very frame, screen and random
// state it stood at, proven by the hashes here. A run that has not yet
// played a tick is played from its start. The rest is zeros: the size is
// fixed, as front ends want it (rewind allocates it once). Read by the core
// and by the tests' front end.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char kStateMagic[8] = {'K', 'E', 'L', 'V', 'S', 'T', 'A', 'T'};
constexpr uint32_t kStateFormat = 3;  // 3: the run from a tick's end, checksummed
constexpr size_t kStateBytes = 48 * 1024;
// Frames a state may ask to be played to reach it, counted where the game
// ran (a wait or a pause costs nothing): an hour of the title or of the
// win's cheer, a few seconds of ordinary play.
constexpr int64_t kMostFramesToPlay = 60 * 60 * 60;

struct StateHeader {
    char magic[8];
    uint32_t format;
    char version[12];      // the game's version: a state replays only on the game that made it
    uint64_t checksum;     // of the whole state, with this field zero
    uint32_t layout;       // the sizes of what the state holds as this build lays it out
    uint32_t deviceBytes;  // the pad's and keyboard's state after the header
    int64_t frames;        // frames run since the start
    int64_t reads;         // keyboard reads started
    int32_t gameNumber;    // of the last tick that ended, as the trace counts
    int32_t tickNumber;
    uint8_t inRead;          // the game stands inside a read
    uint8_t waiting;         // ... which waits for a key
    uint8_t paused;          // by the Pause key
    uint8_t ended;           // the program has ended
    uint32_t snapshotBytes;  // the run at a tick's end, after the devices; 0: from the start
    int64_t snapshotFrame;   // the frame that tick ended in (0: the start)
    int64_t framesToPlay;    // frames after it in which the game ran
    uint32_t inputBytes;     // the inputs after the snapshot
    uint32_t inputCount;
    uint64_t contentHash;  // the recording given as content, 0 for none
    uint64_t screenHash;   // the screen and the game at `frames`, to prove the replay reached them
    uint64_t stateHash;
};

// The checksum a state's header holds: of its kStateBytes, with the
// checksum's own field taken as zero.
uint64_t stateChecksum(const void* state);
