// A fresh run on the headless host for each test: services at their start,
// the game state at its start values.
#pragma once

#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
#include "services/platform.h"
#include "services/screen.h"
#include "state/game_state.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = GameState{};
        startPlatform(host);
    }
    HeadlessHost host;
};

// Counts the pixels of colour c in the inclusive rectangle.
inline int countColour(int xmin, int xmax, int ymin, int ymax, int c) {
    int n = 0;
    for (int y = ymin; y <= ymax; ++y)
        for (int x = xmin; x <= xmax; ++x) n += pixelAt(x, y) == c;
    return n;
}
inline int area(int xmin, int xmax, int ymin, int ymax) { return (xmax - xmin + 1) * (ymax - ymin + 1); }
