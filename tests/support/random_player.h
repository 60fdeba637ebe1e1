// Someone who plays whole runs at random: random keys of play ("y" among
// them, which ends a win's cheer), every lose prompt answered with "y" (now
// and then after a "!") until enough games have been played, then "n", and
// any key to the instructions and the farewell. The same seed plays the same
// run.
#pragma once

#include <iterator>
#include <random>

#include "platform/host/headless_host.h"
#include "platform/keyboard_buffer.h"
#include "platform/screen.h"
#include "support/run_end.h"

struct RandomPlayerHost : HeadlessHost {
    RandomPlayerHost(unsigned seed, int games) : random(seed), gamesWanted(games) {}

    static constexpr Keystroke kPlayKeys[] = {
        {0, kScanLeft}, {0, kScanRight}, {0, kScanUp}, {0, kScanDown}, {'1', 0}, {'2', 0}, {'3', 0},
        {'4', 0},       {'5', 0},        {'6', 0},     {'7', 0},       {'x', 0}, {'!', 0}, {'y', 0},
    };
    static constexpr int kLongestGame = 6000;  // ticks; a longer game is given up with ESC

    std::mt19937 random;
    int gamesWanted, games = 0, lastTick = 0;
    long ticks = 0;
    bool gaveUp = false;

    void beforeRead(long) override {
        if (random() % 6 == 0) pushKeystroke(kPlayKeys[random() % std::size(kPlayKeys)]);
        if (lastTick > kLongestGame && !gaveUp) {
            pushKeystroke({kKeyEsc, 0});
            gaveUp = true;
        }
    }
    void awaitKeystroke(long) override {
        const bool losePromptShown = pixelAt(240, 140) == 4;
        if (!losePromptShown) {  // the instructions, or the farewell
            pushKeystroke({' ', 0});
            return;
        }
        if (random() % 10 == 0) pushKeystroke({'!', 0});
        pushKeystroke({static_cast<uint8_t>(games >= gamesWanted ? 'n' : 'y'), 0});
    }
    void waitUntil(int64_t) override {}
    void tickEnded(int, int tick) override {
        if (tick == 1) {
            ++games;
            gaveUp = false;
        }
        ++ticks;
        lastTick = tick;
    }
};
