// Whole runs played by random keys, for the soaks.
#pragma once

#include <iterator>
#include <random>
#include <string>

#include "hosts/headless/headless_host.h"
#include "services/keyboard_state.h"
#include "services/screen.h"
#include "support/state_invariants.h"

constexpr Keystroke kPlayKeys[] = {
    {0, kScanLeft}, {0, kScanRight}, {0, kScanUp}, {0, kScanDown}, {'1', 0}, {'2', 0}, {'3', 0},
    {'4', 0},       {'5', 0},        {'6', 0},     {'7', 0},       {'x', 0}, {'!', 0}, {'y', 0},
};

// A player who hits keys at random: during play a key now and then ("y"
// among them, which ends a win's cheer); every lose prompt answered "y" (now
// and then after a "!") until enough games or ticks have gone by, then "n";
// any key to the instructions and the farewell. With mischief it also types
// keys the game knows nothing of and bursts longer than the keyboard buffer.
struct Mischief {
    bool junkKeys = false;  // any character and scan code at all
    bool bursts = false;    // now and then more keys at once than the buffer holds
};

struct MonkeyHost : HeadlessHost {
    MonkeyHost(unsigned seed, int games, Mischief mischief = {}, long ticks = 0)
        : random(seed), gamesWanted(games), ticksWanted(ticks), mischief(mischief) {}
    std::mt19937 random;
    int gamesWanted;
    long ticksWanted;  // 0: games alone say when to stop
    Mischief mischief;
    int games = 0, lastTick = 0;
    long ticks = 0;
    bool gaveUp = false;
    std::string fault;

    bool enough() const { return games >= gamesWanted || (ticksWanted && ticks >= ticksWanted); }
    Keystroke anyKey() {
        if (mischief.junkKeys && random() % 4 == 0)
            return {static_cast<uint8_t>(random() % 256), static_cast<uint8_t>(random() % 256)};
        return kPlayKeys[random() % std::size(kPlayKeys)];
    }
    void beforeRead(long) override {
        if (random() % 6 == 0) pushKeystroke(anyKey());
        if (mischief.bursts && random() % 500 == 0)
            for (int n = kKeyboardBufferSize + 1 + random() % 30; n > 0; --n) pushKeystroke(anyKey());
        if (lastTick > 6000 && !gaveUp) {  // a game that goes on too long is given up
            pushKeystroke({kKeyEsc, 0});
            gaveUp = true;
        }
    }
    void awaitKeystroke(long) override {
        const bool losePromptShown = pixelAt(240, 140) == Colour::red;
        if (!losePromptShown) {  // the instructions, or the farewell
            pushKeystroke({' ', 0});
            return;
        }
        if (random() % 10 == 0) pushKeystroke({'!', 0});
        pushKeystroke({static_cast<uint8_t>(enough() ? 'n' : 'y'), 0});
    }
    void waitUntil(int64_t) override {}
    void tickEnded(int, int tick) override {
        if (tick == 1) {
            ++games;
            gaveUp = false;
        }
        ++ticks;
        lastTick = tick;
        if (!fault.empty()) return;
        fault = stateInconsistency();
        if (waitingKeystrokes() < 0 || waitingKeystrokes() > kKeyboardBufferSize)
            fault = "the keyboard buffer overflowed";
    }
};
